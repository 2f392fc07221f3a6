#pragma once

#include <filesystem>
#include <functional>
#include <optional>

namespace vell {

// Asks the person for a trigger script: the chosen file's plain path, or none when they cancel or choose nothing.
using ScriptFileChooser = std::function<std::optional<std::filesystem::path>()>;

// The platform's open panel, run modally: files of any type, not folders, one only, confirmed with "Choose"; it
// opens where the platform places it. Needs the process's QApplication; main thread only.
std::optional<std::filesystem::path> chooseScriptFile();

}  // namespace vell
