/*
 * Scans argv once, from index 1. A help flag returns 0 at once, even after an unknown option.
 * Empty arguments and those not starting with '-' are skipped as positional. Only the first
 * unknown option is reported.
 */
#include "tools/arguments/Arguments.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace corvane::tools {

std::optional<int> CheckArguments(int argc, const char* const* argv, std::string_view program,
                                  std::string_view usage, std::span<const Option> options)
{
    // Asking for help wins over any fault in the rest, as it does for most programs.
    std::optional<std::string_view> unknown;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fwrite(usage.data(), 1, usage.size(), stdout);
            return 0;
        }
        if (a.empty() || a.front() != '-')
            continue;
        const auto known = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == a; });
        if (known == options.end()) {
            if (!unknown)
                unknown = a;
        } else if (known->takesValue) {
            // Skips the option's value, so `--seconds -h` reads "-h" as a value and not as a
            // request for help.
            ++i;
        }
    }
    if (!unknown)
        return std::nullopt;
    std::fprintf(stderr, "%.*s: unknown option %.*s\n", int(program.size()), program.data(), int(unknown->size()),
                 unknown->data());
    std::fwrite(usage.data(), 1, usage.size(), stderr);
    return 2;
}

}  // namespace corvane::tools
