#pragma once

#include "Platform/Bundle/Bundle.h"
#include "tests/Support/TemporaryFolder.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// An application bundle of a test's own in a temporary folder: an Info.plist with the given entries, and whatever
// resources the test puts in. Removed when it goes away.
class ResourceBundle {
public:
    // Info.plist entries: a key and the XML of its value ("<string>Vell</string>", "<integer>3</integer>").
    using Entries = std::vector<std::pair<std::string, std::string>>;

    explicit ResourceBundle(const Entries& info);
    // An Info.plist naming only the bundle identifier.
    explicit ResourceBundle(const std::string& identifier = "com.example.TestApp");

    Bundle bundle() const;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path resourcesPath() const { return path_ / "Contents" / "Resources"; }

    // The XML of a string value.
    static std::string string(const std::string& text);

    // Writes Resources/<name> with `contents`.
    void writeResource(const std::string& name, const std::string& contents) const;

private:
    TemporaryFolder folder_;
    std::filesystem::path path_;
};

}  // namespace vell::test
