/*
 * Sends each version service request through a new HTTP client and a zeroed 8192-byte buffer, then
 * copies what arrived into the caller's answer.
 */
#include "launcher/HttpServiceTransport.h"

#include "common/http/HttpClient.h"

#include <vector>

namespace launcher {

namespace {

template <typename Call>
bool Run(unsigned timeoutMs, std::string& answer, Call&& call) {
    std::vector<char> buffer(CHttpServiceTransport::kAnswerBufferSize, 0);
    CHttpClient client;
    // Zero keeps the client's own time-out; only a set value is passed on.
    if (timeoutMs) client.SetTimeoutForTesting(timeoutMs);
    const bool ok = call(client, buffer.data(), buffer.size());
    // The copy is capped at the buffer size, so a received count above 8192 still gives 8192
    // bytes. The answer is set even when the call fails.
    answer.assign(buffer.data(), std::min(client.GetReceived(), buffer.size()));
    return ok;
}

}  // namespace

bool CHttpServiceTransport::Request(const std::string& url, std::string& answer) {
    return Run(m_timeoutMs, answer, [&](CHttpClient& c, char* buf, std::size_t size) {
        return c.Request(nullptr, buf, size, url.c_str());
    });
}

bool CHttpServiceTransport::RequestRange(const std::string& url, int first, int last, std::string& answer) {
    return Run(m_timeoutMs, answer, [&](CHttpClient& c, char* buf, std::size_t size) {
        return c.RequestRange(nullptr, buf, size, url.c_str(), first, last);
    });
}

}  // namespace launcher
