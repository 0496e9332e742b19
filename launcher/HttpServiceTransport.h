#pragma once
// The version service transport over the HTTP client: a fresh client per request, an answer
// buffer of 8192 bytes, the client's time-out.

#include "launcher/ServiceTransport.h"

namespace launcher {

class CHttpServiceTransport : public IServiceTransport {
public:
    static constexpr std::size_t kAnswerBufferSize = 8192;

    // timeoutMs 0: the client's own time-out.
    explicit CHttpServiceTransport(unsigned timeoutMs = 0) : m_timeoutMs(timeoutMs) {}
    bool Request(const std::string& url, std::string& answer) override;
    bool RequestRange(const std::string& url, int first, int last, std::string& answer) override;

private:
    unsigned m_timeoutMs;
};

}  // namespace launcher
