#include "Platform/Bundle/Bundle.h"

#include <cstdio>

// The application grows here subsystem by subsystem; until the simulated Mac exists it only reports
// which build it is and that there is nothing to manage yet.
int main() {
    const auto& bundle = vell::Bundle::main();
    const auto version = bundle.infoString("CFBundleShortVersionString").value_or("unknown");
    const auto build = bundle.infoString("CFBundleVersion").value_or("unknown");
    std::printf("Vell %s (%s): no simulated Mac to manage yet; exiting.\n", version.c_str(), build.c_str());
    return 0;
}
