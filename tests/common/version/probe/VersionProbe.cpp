// Prints the version the program reads of itself and the version text the main dialog keeps:
// "<GetModuleVersionText> <ReadModuleVersion result> <g_strAppVersion>".
#include "common/version/Version.h"

#include <cstdio>

int main() {
    const CString text = GetModuleVersionText();
    CString version;
    const BOOL ok = ReadModuleVersion(version);
    if (ok) g_strAppVersion = version;
    std::printf("%s %d %s\n", text.ToUtf8().c_str(), ok, g_strAppVersion.ToUtf8().c_str());
    return 0;
}
