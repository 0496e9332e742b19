// corvane_sign --key <private.pem> <file> [<signature>]
// Writes the Ed25519 detached signature of <file> to <signature> (default: <file>.sig).

#include "tools/arguments/Arguments.h"
#include "tools/sign/Signer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    constexpr std::string_view kUsage = "usage: corvane_sign --key <private.pem> <file> [<signature>]\n";
    constexpr corvane::tools::Option kOptions[] = {{"--key", true}};
    if (const auto status = corvane::tools::CheckArguments(argc, argv, "corvane_sign", kUsage, kOptions))
        return *status;
    std::string key;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc)
            key = argv[++i];
        else
            rest.emplace_back(argv[i]);
    }
    if (key.empty() || rest.empty() || rest.size() > 2) {
        std::fputs(kUsage.data(), stderr);
        return 2;
    }
    const std::string signature = rest.size() == 2 ? rest[1] : rest[0] + ".sig";
    const std::string error = corvane::sign::SignFile(key, rest[0], signature);
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
