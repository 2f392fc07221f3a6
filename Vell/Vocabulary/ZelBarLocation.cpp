/*
 * Gives a bar location its title in two steps: localizedStringKey picks the key and, for the icon,
 * the name to insert, then localized looks the key up and fills it.
 */
#include "Vell/Vocabulary/ZelBarLocation.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Foundation/BundleProperties.h"

namespace vell {

std::string ZelBarLocationTitleKey::localized() const {
    const std::string text = vell::localized(key);
    return argument ? formatLocalized(text, *argument) : text;
}

ZelBarLocationTitleKey localizedStringKey(ZelBarLocation location, const Bundle& bundle) {
    switch (location) {
        case ZelBarLocation::dynamic: return {"Dynamic", std::nullopt};
        case ZelBarLocation::mousePointer: return {"Mouse pointer", std::nullopt};
        case ZelBarLocation::zelIcon: return {"%@ icon", displayName(bundle)};
        case ZelBarLocation::leftAligned: return {"Left aligned", std::nullopt};
        case ZelBarLocation::rightAligned: return {"Right aligned", std::nullopt};
    }
    // Reached only by a value outside the named cases; it yields an empty key without an argument.
    return {};
}

}  // namespace vell
