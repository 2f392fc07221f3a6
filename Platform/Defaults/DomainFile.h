#pragma once

#include "Platform/Defaults/FileStamp.h"
#include "Platform/Defaults/PlistValue.h"

#include <filesystem>
#include <optional>

namespace vell {

// The property-list file that stores one domain.
class DomainFile {
public:
    // A version of the file and the settings it holds; no stamp when there is no file.
    struct Contents {
        std::optional<FileStamp> stamp;
        PlistDictionary values;
    };

    explicit DomainFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // The version on disk now, without reading it.
    std::optional<FileStamp> currentStamp() const { return fileStampAt(path_); }

    // The stored settings, from a binary or XML file; no file is an empty domain. A file that cannot be read as
    // a dictionary is logged and moved aside as "<file>.corrupt-<UTC time>" so that nothing is lost silently,
    // and the domain reads as empty.
    Contents load() const;

    // Writes the settings atomically as a binary property list. Answers them as every reader of the file now
    // gets them. Throws std::system_error, leaving the file as it was.
    Contents save(const PlistDictionary& values) const;

    // Deletes the file; no file is fine. Throws std::system_error.
    void remove() const;

private:
    Contents setAside(const std::optional<FileStamp>& readStamp, const std::string& reason) const;
    std::optional<std::filesystem::path> moveAside() const;

    std::filesystem::path path_;
};

}  // namespace vell
