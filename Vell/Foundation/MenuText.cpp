/*
 * Looks up menu texts in the string catalogue: the English format or description is translated
 * first, then filled or attached to its symbol.
 */
#include "Vell/Foundation/MenuText.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"

namespace vell::MenuText {

std::string localized(std::string_view format, std::string_view argument) {
    return formatLocalized(localized(format), argument);
}

SymbolImage symbol(std::string name, std::string_view accessibilityDescription) {
    return {std::move(name), localized(accessibilityDescription)};
}

}  // namespace vell::MenuText
