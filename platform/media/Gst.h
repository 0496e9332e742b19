#pragma once
// GStreamer start-up and small ownership helpers shared by the filters.

#include <gst/gst.h>

#include <memory>
#include <string>
#include <vector>

namespace corvane::media {

// Initialises GStreamer once per process; false when it cannot start.
bool EnsureGstreamer();

// Loads the plug-ins of these elements on a worker thread (once per process), so that the
// first opening does not wait for them; the process waits for it at exit.
void PreloadElements(std::vector<std::string> factories);
// Waits for that worker (nothing to wait for when none was started).
void WaitForPreloadedElements();

// Owning reference to a GstObject (unref on destruction).
struct GstObjectUnref {
    void operator()(gpointer p) const { if (p) gst_object_unref(p); }
};
template <typename T>
using GstPtr = std::unique_ptr<T, GstObjectUnref>;

struct GstMiniObjectUnref {
    void operator()(gpointer p) const { if (p) gst_mini_object_unref(GST_MINI_OBJECT_CAST(p)); }
};
template <typename T>
using GstMiniPtr = std::unique_ptr<T, GstMiniObjectUnref>;

// Creates an element of the factory (floating reference), or nullptr when the
// plug-in that provides it is not installed.
GstElement* MakeElement(const char* factory, const char* name = nullptr);

bool HasElement(const std::string& factory);

// The factories of the list that are not available, in list order.
std::vector<std::string> MissingElements(const std::vector<std::string>& factories);

// The Debian packages that provide the given factories (each package once, sorted).
std::vector<std::string> PackagesForElements(const std::vector<std::string>& factories);

// "a, b, c"
std::string JoinNames(const std::vector<std::string>& names, const char* separator = ", ");

}  // namespace corvane::media
