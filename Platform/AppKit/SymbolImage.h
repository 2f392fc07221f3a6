#pragma once

#include <string>

namespace vell {

// One of the system's symbol images by name ("gear", "eye.slash"), with the text that accessibility reads for
// it. Menus draw it through systemSymbolImage (SystemSymbolImage.h); a name the set lacks draws nothing.
struct SymbolImage {
    std::string systemSymbolName;
    std::string accessibilityDescription;

    bool operator==(const SymbolImage&) const = default;
};

}  // namespace vell
