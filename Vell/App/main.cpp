#include "Platform/Bundle/Bundle.h"

#include <cstdio>

// The application grows here subsystem by subsystem; until its managers arrive it only reports which build
// it is.
int main() {
    const auto& bundle = vell::Bundle::main();
    const auto version = bundle.infoString("CFBundleShortVersionString").value_or("unknown");
    const auto build = bundle.infoString("CFBundleVersion").value_or("unknown");
    std::printf("Vell %s (%s): the menu-bar managers are not built yet; exiting.\n", version.c_str(), build.c_str());
    return 0;
}
