/*
 * Turns the stored failure kind into the fixed English texts of a failed layout reset, with advice
 * built once from the bundle's display name.
 */
#include "Vell/ItemManager/Layout/LayoutResetError.h"

#include "Vell/Foundation/BundleProperties.h"

namespace vell {

const char* LayoutResetError::what() const noexcept {
    switch (kind_) {
    case Kind::missingAppState: return "Unable to access app state";
    case Kind::missingControlItems: return "Couldn't find section dividers in the menu bar";
    case Kind::alreadyInProgress: return "A layout reset is already in progress";
    }
    // Reached only when kind_ holds a value outside the enumerators; the switch has no default.
    return "Unable to access app state";
}

std::string LayoutResetError::recoverySuggestion() const {
    // The bundle does not change while the process runs.
    static const std::string applicationName = displayName();
    return "Make sure " + applicationName + " is running and try again.";
}

}  // namespace vell
