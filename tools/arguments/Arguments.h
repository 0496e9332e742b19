#pragma once
// The check a generator makes of its command line before it makes anything: -h or --help
// prints the usage to standard output and ends with status 0; an argument that starts with
// '-' and is neither a known option nor the value of one is refused on standard error, with
// the usage, and ends with status 2. Otherwise the generator goes on and reads its arguments
// itself.

#include <optional>
#include <span>
#include <string_view>

namespace corvane::tools {

struct Option {
    std::string_view name;    // "--seconds"
    bool takesValue = false;  // the next argument is its value, whatever it starts with
};

// The status to end with, or nothing when the generator goes on.
std::optional<int> CheckArguments(int argc, const char* const* argv, std::string_view program,
                                  std::string_view usage, std::span<const Option> options = {});

}  // namespace corvane::tools
