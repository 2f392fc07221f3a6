#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vell {

// How the Profiles pane asks the person for a file: a JSON file to write (folders may be created, `suggestedName`
// in the name field) or one JSON file to read (no folders, no multiple choice). None when the person cancels or
// the panel gives no file. Modal; main thread only.
struct ProfileFilePanels {
    std::function<std::optional<std::filesystem::path>(const std::string& suggestedName)> chooseExportFile;
    std::function<std::optional<std::filesystem::path>()> chooseImportFile;

    // The platform's save and open panels.
    static ProfileFilePanels system();
};

}  // namespace vell
