#pragma once
// Hides an element factory from GStreamer's registry for the life of the object, as if
// its plug-in were not installed.

#include "platform/media/Gst.h"

namespace corvane::testing {

class HiddenElement {
public:
    explicit HiddenElement(const char* factory)
    {
        media::EnsureGstreamer();
        media::WaitForPreloadedElements();   // a plug-in loading now would register it again
        m_feature = gst_registry_lookup_feature(gst_registry_get(), factory);
        if (m_feature)
            gst_registry_remove_feature(gst_registry_get(), m_feature);
    }
    ~HiddenElement()
    {
        if (m_feature) {
            gst_registry_add_feature(gst_registry_get(), m_feature);
            gst_object_unref(m_feature);
        }
    }
    HiddenElement(const HiddenElement&) = delete;
    HiddenElement& operator=(const HiddenElement&) = delete;
    bool Hidden() const { return m_feature != nullptr; }

private:
    GstPluginFeature* m_feature = nullptr;
};

}  // namespace corvane::testing
