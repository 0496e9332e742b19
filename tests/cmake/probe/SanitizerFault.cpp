// Makes the fault its argument names, for a test that a child's sanitizer report is not lost.

#include <climits>
#include <cstring>
#include <memory>

namespace {
int* volatile g_leaked = nullptr;
}  // namespace

int main(int argc, char** argv) {
    const char* kind = argc > 1 ? argv[1] : "";
    if (std::strcmp(kind, "use-after-free") == 0) {
        auto block = std::make_unique<int[]>(4);
        const int* kept = block.get();
        block.reset();
        return kept[1];
    }
    if (std::strcmp(kind, "overflow") == 0) {
        volatile int largest = INT_MAX;
        volatile int next = largest + 1;
        return next;
    }
    if (std::strcmp(kind, "leak") == 0) {
        g_leaked = std::make_unique<int[]>(8).release();
        g_leaked = nullptr;
        return 0;
    }
    return 2;
}
