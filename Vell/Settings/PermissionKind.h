#pragma once

#include "Vell/Settings/Permission.h"

#include <initializer_list>
#include <string_view>

namespace vell {

class StringCatalog;
class Workspace;

// What both kinds of permission share: lines looked up in the string catalogue by their English form, and the
// settings page opened with the workspace.
std::vector<std::string> localizedTexts(const StringCatalog& strings, std::initializer_list<std::string_view> english);
std::function<bool(const URL&)> openWithWorkspace(Workspace& workspace);

}  // namespace vell
