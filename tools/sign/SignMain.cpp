// corvane_sign --key <private.pem> <file> [<signature>]
// Writes the Ed25519 detached signature of <file> to <signature> (default: <file>.sig).

#include "tools/sign/Signer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string key;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--key") == 0 && i + 1 < argc)
            key = argv[++i];
        else
            rest.emplace_back(argv[i]);
    }
    if (key.empty() || rest.empty() || rest.size() > 2) {
        std::fprintf(stderr, "usage: %s --key <private.pem> <file> [<signature>]\n", argv[0]);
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
