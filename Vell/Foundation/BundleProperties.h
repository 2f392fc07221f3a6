#pragma once

#include "Platform/Bundle/Bundle.h"

#include <optional>
#include <string>

namespace vell {

// What the About pane, the control items and the failure reports say about the application, from its
// Info.plist.

// "CFBundleDisplayName" when it is text, else "CFBundleName" when it is text, else "Vell".
std::string displayName(const Bundle& bundle = Bundle::main());
// "CFBundleShortVersionString".
std::optional<std::string> versionString(const Bundle& bundle = Bundle::main());
// "CFBundleVersion".
std::optional<std::string> buildString(const Bundle& bundle = Bundle::main());
// "NSHumanReadableCopyright".
std::optional<std::string> legalNotice(const Bundle& bundle = Bundle::main());

}  // namespace vell
