#pragma once
// Decoders: the video decoders of the two chains (MP4: H.264 and HEVC; AVI: H.264) and
// the audio decoders (MP4: AAC, PCM, MP3; AVI: the usual wave formats). Each builds
// queue ! parser ! decoder for the codec of the stream connected to it.

#include "platform/media/Filter.h"

namespace corvane::media {

enum class DecoderRole { Mp4Video, AviVideo, Mp4Audio, AviAudio };

class DecoderFilter : public Filter {
public:
    // required: the codecs this graph will feed it; creation fails when their elements
    // are missing (error->missingElements names them).
    static std::shared_ptr<DecoderFilter> Create(DecoderRole role, const std::vector<Codec>& required,
                                                 CreateError* error = nullptr);
    DecoderRole Role() const { return m_role; }
    bool Accepts(Codec codec) const;
    // Decoding threads of a video decoder (0: the decoder's own choice); applies to the next
    // connection.
    void SetThreads(int threads) { m_threads = threads; }
    // The threads each of `decoders` video decoders that run at once gets from the processors
    // this process may use.
    static int ThreadsFor(int decoders);
    // Of those threads, what a stream of `fps` pictures a second uses (fps 0: not known).
    static int ThreadsForRate(int threads, double fps);
    // Processors the calling thread may run on (its affinity mask), unless overridden.
    static int UsableProcessors();
    // Counts `count` processors instead of the affinity mask (0: the mask again), to plan
    // for machines of another size.
    static void OverrideUsableProcessors(int count);

    // The elements that decode a codec, in stream order (first is the queue).
    static std::vector<std::string> ChainFor(Codec codec);

protected:
    HRESULT CheckInput(const Pin& in, const Pin& upstream) const override;
    HRESULT PrepareInput(Pin& in, const Pin& upstream) override;
    void ReleaseInput(Pin& in) override;

private:
    explicit DecoderFilter(DecoderRole role);
    void ClearChain();

    DecoderRole m_role;
    GstPad* m_sink = nullptr;   // ghost pads, owned by the bin
    GstPad* m_src = nullptr;
    std::vector<GstElement*> m_chain;
    int m_threads = 0;
};

}  // namespace corvane::media
