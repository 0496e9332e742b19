#pragma once
// The audio renderer: convert, resample, volume and the sound device (a fake sink that
// still keeps time when CORVANE_FAKE_AUDIO=1, as in the tests).

#include "platform/media/Filter.h"

namespace corvane::media {

class AudioRenderer : public Filter {
public:
    // Fails when the elements are missing or no sound output can be opened.
    static std::shared_ptr<AudioRenderer> Create(CreateError* error = nullptr);

    // Volume in hundredths of a decibel: 0 full volume, -10000 silence.
    HRESULT put_Volume(long volume);
    HRESULT get_Volume(long& volume) const;
    // The linear factor the volume element is set to.
    double LinearVolume() const;

    static bool UseFakeSink();

protected:
    HRESULT CheckInput(const Pin& in, const Pin& upstream) const override;

private:
    AudioRenderer(GstElement* convert, GstElement* resample, GstElement* volume, GstElement* sink);
    GstElement* m_volume = nullptr;
    long m_volumeCb = 0;
};

}  // namespace corvane::media
