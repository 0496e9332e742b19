// Stands in for the viewer program in the launcher's end-to-end tests: it records that it was
// started (arguments and working folder) in the file named by CORVANE_STUB_LOG and ends.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    const char* log = std::getenv("CORVANE_STUB_LOG");
    if (!log) return 1;
    char cwd[4096] = {};
    if (!::getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    std::ofstream out(log, std::ios::app);
    out << "viewer args=" << (argc - 1);
    for (int i = 1; i < argc; ++i) out << ' ' << argv[i];
    out << " cwd=" << cwd << '\n';
    return 0;
}
