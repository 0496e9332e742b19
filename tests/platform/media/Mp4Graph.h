/*
 * Builds a test playback graph from one or two MP4 recordings. Each file gets a source, an H.264
 * decoder and a video renderer that draws into its own test pane. When asked, the first file's
 * sound also passes through an AAC decoder to an audio renderer. The struct holds every filter and
 * both panes, so the graph lives only as long as the struct does.
 */
#pragma once
// A graph of one or two MP4 files: video into two panes, audio of the first file.

#include "MediaFixtures.h"
#include "TestPane.h"

#include "platform/media/AudioRenderer.h"
#include "platform/media/Decoders.h"
#include "platform/media/FilterGraph.h"
#include "platform/media/Sources.h"
#include "platform/media/VideoRenderer.h"

#include <memory>
#include <string>

namespace corvane::testing {

struct Mp4Graph {
    media::FilterGraph graph;
    std::shared_ptr<media::Mp4Source> src1, src2;
    std::shared_ptr<media::DecoderFilter> dec1, dec2, audioDec;
    std::shared_ptr<media::AudioRenderer> audio;
    std::shared_ptr<media::VideoRenderer> ren1, ren2;
    // The renderers keep these panes' addresses, so the panes must outlive any playback through
    // the graph.
    TestPane pane1, pane2;

    // Returns S_OK when every connection succeeds, otherwise the first failing result. Filters
    // added before the failure stay in the graph. An empty file2 builds a single-file graph.
    media::HRESULT Build(const std::string& file1, const std::string& file2, bool withAudio = true)
    {
        EnsureApp();
        src1 = media::Mp4Source::Create();
        dec1 = media::DecoderFilter::Create(media::DecoderRole::Mp4Video, {media::Codec::H264});
        ren1 = media::VideoRenderer::Create();
        if (!src1 || !dec1 || !ren1)
            return media::E_FAIL;
        graph.AddFilter(src1, "source 1");
        graph.AddFilter(dec1, "decoder 1");
        graph.AddFilter(ren1, "renderer 1");
        ren1->SetVideoClippingWindow(&pane1);
        // Load comes before the connections because the source's output pins are the streams Load
        // finds: video at 0, then audio, then text.
        media::HRESULT hr = src1->Load(file1);
        if (media::Failed(hr))
            return hr;
        if (media::Failed(hr = graph.Connect(*src1->OutputPin(0), *dec1->InputPin(0))) ||
            media::Failed(hr = graph.Connect(*dec1->OutputPin(0), *ren1->InputPin(0))))
            return hr;
        if (!file2.empty()) {
            src2 = media::Mp4Source::Create();
            dec2 = media::DecoderFilter::Create(media::DecoderRole::Mp4Video, {media::Codec::H264});
            ren2 = media::VideoRenderer::Create();
            graph.AddFilter(src2, "source 2");
            graph.AddFilter(dec2, "decoder 2");
            graph.AddFilter(ren2, "renderer 2");
            ren2->SetVideoClippingWindow(&pane2);
            if (media::Failed(hr = src2->Load(file2)) ||
                media::Failed(hr = graph.Connect(*src2->OutputPin(0), *dec2->InputPin(0))) ||
                media::Failed(hr = graph.Connect(*dec2->OutputPin(0), *ren2->InputPin(0))))
                return hr;
        }
        if (withAudio) {
            audioDec = media::DecoderFilter::Create(media::DecoderRole::Mp4Audio, {media::Codec::AAC});
            audio = media::AudioRenderer::Create();
            graph.AddFilter(audioDec, "audio decoder");
            graph.AddFilter(audio, "audio renderer");
            // Pin 1 carries sound only when the first file has it. For a file without sound, pin 1
            // is the text track and this connection fails, so build such a file with withAudio
            // false.
            if (media::Failed(hr = graph.Connect(*src1->OutputPin(1), *audioDec->InputPin(0))) ||
                media::Failed(hr = graph.Connect(*audioDec->OutputPin(0), *audio->InputPin(0))))
                return hr;
        }
        return media::S_OK;
    }
};

}  // namespace corvane::testing
