#include "Platform/Bundle/Bundle.h"

#include <cstdio>

// The service's listener arrives with the service plumbing; for now the executable only completes the
// bundle and says what it is.
int main() {
    const auto identifier = vell::Bundle::main().identifier().value_or("unknown");
    std::printf("%s: no listener yet; exiting.\n", identifier.c_str());
    return 0;
}
