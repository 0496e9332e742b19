/*
 * Tests fill byPrefix before a run and read log and Count afterwards. Plain and ranged requests
 * share one lookup, so the range arguments play no part in the answer.
 */
#pragma once
// A scripted version-service transport: answers by URL prefix, logs every request.

#include "launcher/ServiceTransport.h"

#include <map>
#include <string>
#include <vector>

struct FakeTransport : launcher::IServiceTransport {
    struct Answer {
        bool ok = true;
        std::string body;
    };
    std::map<std::string, Answer> byPrefix;   // longest matching prefix wins
    std::vector<std::string> log;

    bool Request(const std::string& url, std::string& answer) override { return Answer_(url, answer); }
    bool RequestRange(const std::string& url, int, int, std::string& answer) override { return Answer_(url, answer); }

    std::size_t Count(const std::string& part) const {
        std::size_t n = 0;
        // Counts log entries that contain part anywhere, counting each entry at most once.
        for (const auto& u : log) n += u.find(part) != std::string::npos;
        return n;
    }

private:
    bool Answer_(const std::string& url, std::string& answer) {
        // The URL is logged before the lookup, so unanswered requests are counted too.
        log.push_back(url);
        const Answer* best = nullptr;
        std::size_t bestLen = 0;
        for (const auto& [prefix, a] : byPrefix)
            if (url.rfind(prefix, 0) == 0 && prefix.size() >= bestLen) {
                best = &a;
                bestLen = prefix.size();
            }
        // With no match the answer string is left untouched and the request fails. A matched
        // answer whose ok is false still hands over its body.
        if (!best) return false;
        answer = best->body;
        return best->ok;
    }
};
