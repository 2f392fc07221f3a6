/*
 * Recognises AppleScript files by extension and finds the tool that runs them.
 */
#include "Vell/Automation/AppleScriptFiles.h"

#include "Vell/Diagnostics/UnicodeText.h"
#include "Vell/Foundation/Constants.h"

#include <set>
#include <string>

namespace vell {

bool isAppleScriptFile(const std::filesystem::path& file) {
    static const std::set<std::string> extensions = {"scpt", "applescript", "scptd"};
    const std::string extension = file.extension().string();
    // The extension includes its dot, so "Hook.SCPT" gives ".SCPT", then "scpt"; the emptiness
    // test keeps substr(1) from throwing.
    return !extension.empty() && extensions.contains(lowercased(extension.substr(1)));
}

std::filesystem::path appleScriptRunnerPath() {
    return Constants::toolPath(Constants::main().osascriptExecutableURL());
}

}  // namespace vell
