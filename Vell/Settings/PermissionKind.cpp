#include "Vell/Settings/PermissionKind.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Workspace/Workspace.h"

namespace vell {

std::vector<std::string> localizedTexts(const StringCatalog& strings, std::initializer_list<std::string_view> english) {
    std::vector<std::string> texts;
    for (const std::string_view text : english) texts.push_back(strings.localizedString(text));
    return texts;
}

std::function<bool(const URL&)> openWithWorkspace(Workspace& workspace) {
    return [&workspace](const URL& url) { return workspace.openURL(url.absoluteString()); };
}

}  // namespace vell
