#include "Vell/Foundation/BundleProperties.h"

namespace vell {

std::string displayName(const Bundle& bundle) {
    // Only an absent value falls through to the next name; an empty string would be returned as it
    // is.
    if (auto name = bundle.infoString("CFBundleDisplayName")) return *name;
    return bundle.infoString("CFBundleName").value_or("Vell");
}

std::optional<std::string> versionString(const Bundle& bundle) { return bundle.infoString("CFBundleShortVersionString"); }

std::optional<std::string> buildString(const Bundle& bundle) { return bundle.infoString("CFBundleVersion"); }

std::optional<std::string> legalNotice(const Bundle& bundle) { return bundle.infoString("NSHumanReadableCopyright"); }

}  // namespace vell
