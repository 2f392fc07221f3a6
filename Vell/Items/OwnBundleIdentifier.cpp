/*
 * The function-local static lets the first call, on whichever thread, settle the identifier for
 * all later ones.
 */
#include "Vell/Items/OwnBundleIdentifier.h"

#include "Platform/Bundle/Bundle.h"

namespace vell {

const std::string& bundleIdentifier() {
    static const std::string identifier = Bundle::main().identifier().value_or("com.dravik.Vell");
    return identifier;
}

}  // namespace vell
