#include "Vell/Automation/AppleScriptFiles.h"

#include "Platform/Files/FileURL.h"
#include "Vell/Diagnostics/UnicodeText.h"
#include "Vell/Foundation/Constants.h"

#include <set>
#include <string>

namespace vell {

bool isAppleScriptFile(const std::filesystem::path& file) {
    static const std::set<std::string> extensions = {"scpt", "applescript", "scptd"};
    const std::string extension = file.extension().string();
    return !extension.empty() && extensions.contains(lowercased(extension.substr(1)));
}

std::filesystem::path appleScriptRunnerPath() {
    const std::optional<URL>& url = Constants::main().osascriptExecutableURL();
    if (!url) return {};
    return filePathOfURL(url->absoluteString()).value_or(std::filesystem::path());
}

}  // namespace vell
