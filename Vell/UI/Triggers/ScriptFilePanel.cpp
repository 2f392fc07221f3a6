/*
 * Runs a modal open panel for one file and turns its result into an optional path.
 */
#include "Vell/UI/Triggers/ScriptFilePanel.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/Bundle/StringCatalog.h"

namespace vell {

std::optional<std::filesystem::path> chooseScriptFile() {
    OpenPanel panel;
    panel.allowsMultipleSelection = false;
    panel.prompt = localized("Choose");
    const OpenPanelResult result = panel.runModal();
    // Confirming without a file counts as cancelling, which also keeps front() off an empty list.
    if (result.response != kModalResponseOK || result.urls.empty()) return std::nullopt;
    return result.urls.front();
}

}  // namespace vell
