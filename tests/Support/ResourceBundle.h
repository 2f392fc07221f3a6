#pragma once

#include "Platform/Bundle/Bundle.h"

#include <filesystem>
#include <string>

namespace vell::test {

// An application bundle of a test's own in a temporary folder: an Info.plist naming `identifier`, and whatever
// resources the test puts in. Removed when it goes away.
class ResourceBundle {
public:
    explicit ResourceBundle(const std::string& identifier = "com.example.TestApp");
    ~ResourceBundle();
    ResourceBundle(const ResourceBundle&) = delete;
    ResourceBundle& operator=(const ResourceBundle&) = delete;

    Bundle bundle() const;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path resourcesPath() const { return path_ / "Contents" / "Resources"; }

    // Writes Resources/<name> with `contents`.
    void writeResource(const std::string& name, const std::string& contents) const;

private:
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

}  // namespace vell::test
