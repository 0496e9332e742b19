/*
 * Converts a telemetry block's 32-bit time to local broken-down time, rejecting local dates before
 * 1970.
 */
#include "recording/telemetry/TelemetryBlock.h"

namespace corvane::recording {

bool TelemetryBlock::LocalTime(std::tm& out) const {
    const time_t t = static_cast<time_t>(static_cast<int32_t>(Time()));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return false;
    if (tm.tm_year < 70) return false;
    out = tm;
    return true;
}

}  // namespace corvane::recording
