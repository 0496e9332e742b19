/*
 * Builds a GStreamer bin of audioconvert, audioresample, volume and a sink, and exposes convert's
 * sink pad as the filter's single raw-audio input pin. Create first checks that every element
 * exists. It then tries the real sink by taking it to READY and back, so a missing sound device
 * fails creation instead of playback. The volume is stored in hundredths of a decibel and pushed
 * to the volume element as a linear factor.
 */
#include "platform/media/AudioRenderer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace corvane::media {

bool AudioRenderer::UseFakeSink()
{
    const char* v = std::getenv("CORVANE_FAKE_AUDIO");
    return v && std::strcmp(v, "1") == 0;
}

AudioRenderer::AudioRenderer(GstElement* convert, GstElement* resample, GstElement* volume, GstElement* sink)
    : Filter("audio renderer"), m_volume(volume)
{
    AddChain({convert, resample, volume, sink});
    AddGhostPadFor(convert, "sink", GST_PAD_SINK);
    AddPin(PinDirection::Input, "Audio Input pin (rendered)", MediaType{StreamKind::Audio, Codec::Raw});
}

std::shared_ptr<AudioRenderer> AudioRenderer::Create(CreateError* error)
{
    const bool fake = UseFakeSink();
    const char* sinkName = fake ? "fakesink" : "autoaudiosink";
    auto missing = MissingElements({"audioconvert", "audioresample", "volume", sinkName});
    if (!missing.empty()) {
        if (error) {
            // REGDB_E_CLASSNOTREG with the list of missing names separates "not installed" from
            // the E_FAIL of an unopenable device below.
            error->code = REGDB_E_CLASSNOTREG;
            error->missingElements = missing;
        }
        return nullptr;
    }
    GstElement* sink = MakeElement(sinkName);
    // Taking the floating reference keeps the sink alive across the failure path's unref and its
    // later addition to the bin.
    gst_object_ref_sink(sink);
    if (fake) {
        g_object_set(sink, "sync", TRUE, nullptr);
    } else if (gst_element_set_state(sink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        // No sound device can be opened: the caller plays without sound.
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
        if (error) {
            error->code = E_FAIL;
            error->missingElements.clear();
        }
        return nullptr;
    } else {
        // Going back to NULL releases the device until the pipeline itself starts.
        gst_element_set_state(sink, GST_STATE_NULL);
    }
    auto renderer = std::shared_ptr<AudioRenderer>(new AudioRenderer(
        MakeElement("audioconvert"), MakeElement("audioresample"), MakeElement("volume"), sink));
    gst_object_unref(sink);   // the bin holds it now
    return renderer;
}

HRESULT AudioRenderer::CheckInput(const Pin& in, const Pin& upstream) const
{
    if (HRESULT hr = Filter::CheckInput(in, upstream); Failed(hr))
        return hr;
    return upstream.Type().codec == Codec::Raw ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioRenderer::put_Volume(long volume)
{
    // The accepted range is -10000..0, and anything outside it leaves both the stored and the
    // applied volume unchanged.
    if (volume > 0 || volume < -10000)
        return E_INVALIDARG;
    m_volumeCb = volume;
    g_object_set(m_volume, "volume", LinearVolume(), nullptr);
    return S_OK;
}

HRESULT AudioRenderer::get_Volume(long& volume) const
{
    volume = m_volumeCb;
    return S_OK;
}

double AudioRenderer::LinearVolume() const
{
    // Hundredths of a decibel to an amplitude factor; the bottom of the scale is silence.
    return m_volumeCb <= -10000 ? 0.0 : std::pow(10.0, static_cast<double>(m_volumeCb) / 2000.0);
}

}  // namespace corvane::media
