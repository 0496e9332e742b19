#include "tools/recgen/Telemetry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace recgen {

namespace {
std::string Fmt(const char* format, auto... args) {
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return std::string(buf, static_cast<size_t>(std::clamp(n, 0, int(sizeof buf) - 1)));
}
void PutLE32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutFloat(uint8_t* p, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutLE32(p, u);
}
}  // namespace

std::string RmcSentence(const GpsFix& fix, const std::string& name, bool dollar) {
    const time_t t = static_cast<time_t>(fix.utc);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::string body = name + Fmt(",%02d%02d%02d.00,", tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (fix.valid) {
        body += Fmt("A,%09.4f,%c,%010.4f,%c,%.2f,%.1f,", std::fabs(fix.latNmea), fix.latNmea < 0 ? 'S' : 'N',
                    std::fabs(fix.lonNmea), fix.lonNmea < 0 ? 'W' : 'E', fix.knots, fix.course);
    } else {
        body += "V,,,,,,,";
    }
    body += Fmt("%02d%02d%02d,,,%c", tm.tm_mday, tm.tm_mon + 1, tm.tm_year % 100, fix.valid ? 'A' : 'N');
    uint8_t sum = 0;
    for (char c : body) sum ^= static_cast<uint8_t>(c);
    std::string out = dollar ? "$" : "";
    out += body;
    out += Fmt("*%02X", sum);
    return out;
}

int GSensorCounts(float g) { return static_cast<int>(std::lround(g * 128.0f)); }
int GSensoriRaw(float g) { return static_cast<int>(std::lround(g * 64.0f)); }

std::string GSensorLine(const GSample& g) {
    return Fmt("gsensor,%d,%d,%d", GSensorCounts(g.x), GSensorCounts(g.y), GSensorCounts(g.z));
}
std::string GSensoriLine(const GSample& g) {
    return Fmt("gsensori,1,64,%d,%d,%d", GSensoriRaw(g.x), GSensoriRaw(g.y), GSensoriRaw(g.z));
}
std::string GSensorTriple(const GSample& g) {
    return Fmt("%d,%d,%d", GSensorCounts(g.x), GSensorCounts(g.y), GSensorCounts(g.z));
}

std::string CarText(int second) {
    return Fmt("CAR,%d,%d,%d,%.1f,%d,%d,%d,%d,%d,%d,%c,%.1f", 12, second % 60, 3, 0.5 + (second % 7), second % 2, 0, 0,
               0, 0, 1, second % 3 == 0 ? '1' : '0', 12.5);
}

int LegacyMValue(float g) { return std::clamp(static_cast<int>(std::lround(g * 12.8f)), -127, 127); }

std::string LegacyMLine(const GSample& g) {
    std::string s;
    s += 'M';
    s += static_cast<char>(LegacyMValue(g.x) + 128);
    s += static_cast<char>(LegacyMValue(g.y) + 128);
    s += static_cast<char>(LegacyMValue(g.z) + 128);
    s += "\x01\x01\x01";
    return s;
}

std::array<uint8_t, 72> MakeTelemetryBlock(const BlockFields& f) {
    std::array<uint8_t, 72> b{};
    PutLE32(&b[0], 0x1FF);
    b[4] = 0x0A;
    b[5] = 0x26;
    b[6] = 0x03;
    b[7] = 0x5A;    // not read by the viewer
    b[8] = f.flags;
    PutLE32(&b[12], f.time);
    PutLE32(&b[24], f.subSecond);
    PutFloat(&b[40], f.gx);
    PutFloat(&b[44], f.gy);
    PutFloat(&b[48], f.gz);
    PutFloat(&b[56], f.knots);
    PutFloat(&b[60], f.lat);
    PutFloat(&b[64], f.lon);
    return b;
}

std::vector<uint8_t> Tx3gSample(const std::string& text) {
    std::vector<uint8_t> s(text.size() + 4, 0);
    s[0] = static_cast<uint8_t>(text.size() >> 8);
    s[1] = static_cast<uint8_t>(text.size());
    if (!text.empty()) std::memcpy(s.data() + 2, text.data(), text.size());
    return s;  // the two closing bytes stay 0
}

std::vector<TextSample> Mp4TextSamples(const Drive& drive, const Mp4TextOptions& o) {
    std::vector<TextSample> out;
    for (const GSample& g : drive.g) {
        TextSample s;
        s.ms = g.ms;
        s.text = GSensoriLine(g);
        const auto second = static_cast<size_t>(g.ms / 1000);
        if (g.ms % 1000 == 0 && second < drive.fixes.size()) {
            s.text += ',';
            s.text += RmcSentence(drive.fixes[second], o.gnrmc ? "GNRMC" : "GPRMC");
        } else if (o.car && g.ms % 1000 == 500) {
            s.text += ',';
            s.text += CarText(static_cast<int>(second));
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace recgen
