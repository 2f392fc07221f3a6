// Linked into every target as an object of its own, so that libFuzzer finds the initializer it calls by name.
#include "fuzz/Support/FuzzMainLoop.h"

namespace vell::fuzz {

RunLoop& mainLoop() {
    // Kept for the life of the process, as the application's is: work left on it never meets a loop gone.
    static RunLoop* const loop = [] {
        auto* made = new RunLoop;
        made->makeMain();
        return made;
    }();
    return *loop;
}

}  // namespace vell::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vell::fuzz::mainLoop();
    return 0;
}
