/*
 * Backs both file choosers with the platform's modal panels. Each call sets up a new panel that
 * accepts only JSON, blocks until the person dismisses it and turns the answer into a path or
 * nothing.
 */
#include "Vell/UI/Settings/ProfileFilePanels.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/SavePanel.h"

namespace vell {

ProfileFilePanels ProfileFilePanels::system() {
    return {.chooseExportFile = [](const std::string& suggestedName) -> std::optional<std::filesystem::path> {
                SavePanel panel;
                panel.allowedContentTypes = {kJSONContentType};
                panel.nameFieldStringValue = suggestedName;
                panel.canCreateDirectories = true;
                const SavePanelResult result = panel.runModal();
                if (result.response != kModalResponseOK) return std::nullopt;
                return result.url;
            },
            .chooseImportFile = []() -> std::optional<std::filesystem::path> {
                OpenPanel panel;
                panel.allowedContentTypes = {kJSONContentType};
                panel.allowsMultipleSelection = false;
                const OpenPanelResult result = panel.runModal();
                // An OK response alone is not enough: front() on an empty list is undefined, so
                // the list is checked before its first entry is taken.
                if (result.response != kModalResponseOK || result.urls.empty()) return std::nullopt;
                return result.urls.front();
            }};
}

}  // namespace vell
