/*
 * Starts GStreamer and answers questions about its elements for the playback chains.
 * Initialisation runs once per process, and every helper that touches the registry goes through it
 * first, so a failed start makes them all report nothing. A worker thread can load plug-ins before
 * the first opening; waiting for it also stops one from starting later. The other helpers find
 * which element factories are missing, map them to the Debian packages that provide them and join
 * names for messages.
 */
#include "platform/media/Gst.h"

#include <algorithm>
#include <future>
#include <map>
#include <mutex>

namespace corvane::media {

bool EnsureGstreamer()
{
    // The outcome of the first call is kept: a failed initialisation is never retried, and every
    // later call returns false at once.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        ok = gst_init_check(nullptr, nullptr, &error) != FALSE;
        if (error)
            g_error_free(error);
    });
    return ok;
}

namespace {
std::once_flag g_preloadOnce;
std::shared_future<void> g_preload;   // waited for at exit by the future's shared state
}  // namespace

void PreloadElements(std::vector<std::string> factories)
{
    // Only the first call starts a worker, and the factories of later calls are ignored. None
    // starts once WaitForPreloadedElements has run. The list is moved into the worker's own
    // capture.
    std::call_once(g_preloadOnce, [&] {
        g_preload = std::async(std::launch::async, [factories = std::move(factories)] {
                        // The worker exits without loading anything when GStreamer cannot start.
                        if (!EnsureGstreamer())
                            return;
                        for (const auto& name : factories) {
                            // Loading the feature loads its plug-in; the registry serialises
                            // this with elements being made at the same time.
                            if (GstElementFactory* f = gst_element_factory_find(name.c_str())) {
                                if (GstPluginFeature* loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(f)))
                                    gst_object_unref(loaded);
                                gst_object_unref(f);
                            }
                        }
                    }).share();
    });
}

void WaitForPreloadedElements()
{
    // Uses up the once flag, so a PreloadElements call after this starts nothing and there is
    // never a worker left to wait for.
    std::call_once(g_preloadOnce, [] {});   // none started: none will be
    if (g_preload.valid())
        g_preload.wait();
}

GstElement* MakeElement(const char* factory, const char* name)
{
    if (!EnsureGstreamer())
        return nullptr;
    return gst_element_factory_make(factory, name);
}

bool HasElement(const std::string& factory)
{
    if (!EnsureGstreamer())
        return false;
    GstElementFactory* f = gst_element_factory_find(factory.c_str());
    if (!f)
        return false;
    gst_object_unref(f);
    return true;
}

std::vector<std::string> MissingElements(const std::vector<std::string>& factories)
{
    std::vector<std::string> missing;
    // Each missing name is listed once, at the place where it first appears in the input.
    for (const auto& f : factories)
        if (!HasElement(f) && std::find(missing.begin(), missing.end(), f) == missing.end())
            missing.push_back(f);
    return missing;
}

std::vector<std::string> PackagesForElements(const std::vector<std::string>& factories)
{
    // Where each element used by the playback chains lives on Debian 12.
    static const std::map<std::string, std::string> kPackage = {
        {"filesrc", "libgstreamer1.0-0"},
        {"queue", "libgstreamer1.0-0"},
        {"fakesink", "libgstreamer1.0-0"},
        {"identity", "libgstreamer1.0-0"},
        {"qtdemux", "gstreamer1.0-plugins-good"},
        {"avidemux", "gstreamer1.0-plugins-good"},
        {"videoflip", "gstreamer1.0-plugins-good"},
        {"videobalance", "gstreamer1.0-plugins-good"},
        {"aacparse", "gstreamer1.0-plugins-good"},
        {"mpegaudioparse", "gstreamer1.0-plugins-good"},
        {"alawdec", "gstreamer1.0-plugins-good"},
        {"mulawdec", "gstreamer1.0-plugins-good"},
        {"autoaudiosink", "gstreamer1.0-plugins-good"},
        {"h264parse", "gstreamer1.0-plugins-bad"},
        {"h265parse", "gstreamer1.0-plugins-bad"},
        {"avdec_h264", "gstreamer1.0-libav"},
        {"avdec_h265", "gstreamer1.0-libav"},
        {"avdec_aac", "gstreamer1.0-libav"},
        {"avdec_mp3", "gstreamer1.0-libav"},
        {"avdec_adpcm_ima_wav", "gstreamer1.0-libav"},
        {"avdec_adpcm_ms", "gstreamer1.0-libav"},
        {"videoconvert", "gstreamer1.0-plugins-base"},
        {"audioconvert", "gstreamer1.0-plugins-base"},
        {"audioresample", "gstreamer1.0-plugins-base"},
        {"volume", "gstreamer1.0-plugins-base"},
        {"appsink", "gstreamer1.0-plugins-base"},
    };
    std::vector<std::string> packages;
    for (const auto& f : factories) {
        auto it = kPackage.find(f);
        // A factory not in the table is taken to come from the good plug-ins. Example: h264parse,
        // queue and qtdemux give gstreamer1.0-plugins-bad, gstreamer1.0-plugins-good and
        // libgstreamer1.0-0 after sorting.
        std::string pkg = it != kPackage.end() ? it->second : std::string("gstreamer1.0-plugins-good");
        if (std::find(packages.begin(), packages.end(), pkg) == packages.end())
            packages.push_back(pkg);
    }
    std::sort(packages.begin(), packages.end());
    return packages;
}

std::string JoinNames(const std::vector<std::string>& names, const char* separator)
{
    std::string out;
    for (const auto& n : names) {
        // The separator goes only between names, so an empty list gives an empty string and a
        // single name comes back unchanged.
        if (!out.empty())
            out += separator;
        out += n;
    }
    return out;
}

}  // namespace corvane::media
