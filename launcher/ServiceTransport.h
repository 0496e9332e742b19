#pragma once
// What the version service client needs from HTTP: a GET and a ranged GET, each with the
// client's time-out. Tests give their own; the program uses the HTTP client.

#include <string>

namespace launcher {

class IServiceTransport {
public:
    virtual ~IServiceTransport() = default;
    // GET with no body. False on a transport error or time-out; answer holds at most 8192 bytes.
    virtual bool Request(const std::string& url, std::string& answer) = 0;
    // GET of bytes first..last; true only for status 206.
    virtual bool RequestRange(const std::string& url, int first, int last, std::string& answer) = 0;
};

}  // namespace launcher
