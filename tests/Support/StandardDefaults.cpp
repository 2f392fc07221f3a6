#include "tests/Support/StandardDefaults.h"

#include "tests/Support/TemporaryHome.h"

namespace vell::test {

UserDefaults& freshStandardDefaults() {
    // Never destroyed: the standard domain's file lives in it for the rest of the process.
    static auto* const home = new TemporaryHome("standard-defaults");
    (void)home;
    auto& defaults = UserDefaults::standard();
    defaults.removeDomain();
    return defaults;
}

}  // namespace vell::test
