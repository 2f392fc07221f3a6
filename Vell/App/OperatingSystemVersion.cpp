/*
 * Reads the first run of digits in a version text as the major version, so "Version 26.0" goes
 * through 2 to 26 and stops at the dot.
 */
#include "Vell/App/OperatingSystemVersion.h"

#include "Platform/Host/Host.h"

#include <cctype>

namespace vell {

std::int64_t majorVersionIn(std::string_view versionText) {
    const auto first = versionText.find_first_of("0123456789");
    if (first == std::string_view::npos) return 0;
    std::int64_t major = 0;
    for (std::size_t at = first; at < versionText.size() && std::isdigit(static_cast<unsigned char>(versionText[at]));
         ++at) {
        // Tested before each step, so the number stays at or below 10,000,009 and a longer run of
        // digits gives 0 instead of overflowing.
        if (major > 1'000'000) return 0;
        major = major * 10 + (versionText[at] - '0');
    }
    return major;
}

std::int64_t operatingSystemMajorVersion(Host& host) { return majorVersionIn(host.operatingSystemVersionString()); }

}  // namespace vell
