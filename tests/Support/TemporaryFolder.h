#pragma once

#include <filesystem>
#include <string>

namespace vell::test {

// A new, empty folder named after `purpose` under `parent` (the system's temporary folder unless told), its path
// canonical; removed with everything in it when this goes away.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& purpose,
                             const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vell::test
