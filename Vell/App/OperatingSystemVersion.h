#pragma once

#include <cstdint>
#include <string_view>

namespace vell {

class Host;

// The major version of the running operating system, from the process information's version text
// ("Version 26.0 (Build 25A354)" gives 26); 0 when the text holds no version.
std::int64_t operatingSystemMajorVersion(Host& host);

// The major version in such a text.
std::int64_t majorVersionIn(std::string_view versionText);

}  // namespace vell
