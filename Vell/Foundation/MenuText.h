#pragma once

#include "Platform/AppKit/SymbolImage.h"
#include "Platform/Bundle/StringCatalog.h"

#include <string>
#include <string_view>

// The texts of the application's own menus, from its string catalogue by their English form.
namespace vell::MenuText {

using vell::localized;
// A format with one "%@", filled with `argument` (the application's display name, say).
std::string localized(std::string_view format, std::string_view argument);
// A system symbol whose accessibility description is localised.
SymbolImage symbol(std::string name, std::string_view accessibilityDescription);

}  // namespace vell::MenuText
