#pragma once

#include "tests/Support/TemporaryFolder.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace vell::test {

// Code put into a genuine executable by another hand (tests/Support/CodeProbe): as it loads, it sends `request` to
// the service listening at `socket` and records what became of it. Give a process the environment of one of the
// ways in, then read the outcomes.
class CodeProbe {
public:
    CodeProbe(const std::filesystem::path& socket, const std::vector<std::uint8_t>& request);

    // The probe preloaded by the dynamic loader. A sanitizer's runtime, which must otherwise load first, lets it.
    std::map<std::string, std::string> preloaded() const;
    // The probe's variables alone, for a process that Qt is to load it into as the plug-in "vellprobe": from the
    // folder plugInFolder() names, whose "generic" subfolder holds it.
    std::map<std::string, std::string> forQt() const;
    static std::filesystem::path plugInFolder();

    // Runs this test's own executable, which lies in its test bundle, with the probe preloaded, listing its tests
    // and ending; its outcomes then.
    std::vector<std::string> outcomesInThisExecutable() const;

    // One line per process the probe ran in: "answered", "refused", "silent" or "unreachable"; empty when it never
    // ran.
    std::vector<std::string> outcomes() const;

private:
    TemporaryFolder folder_{"code-probe"};
    std::filesystem::path socket_;
};

}  // namespace vell::test
