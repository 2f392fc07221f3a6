#pragma once

#include "Platform/Defaults/DefaultsLog.h"
#include "Platform/Defaults/FileStamp.h"
#include "Platform/Defaults/PlistValue.h"

#include <filesystem>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vell {

// The property-list file that stores one domain. Not for concurrent use: its owner serialises the calls, but
// currentStamp, which any thread may ask.
class DomainFile {
public:
    // The most a domain's file may hold: far more than any settings, little enough to read at once. A larger file
    // is neither read nor written.
    static constexpr std::size_t kMaximumSize = std::size_t{8} << 20;

    // A version of the file and the settings it holds; no stamp when there is no file.
    struct Contents {
        std::optional<FileStamp> stamp;
        PlistDictionary values;
    };

    explicit DomainFile(std::filesystem::path path, DefaultsProblemHandler reportProblem = logDefaultsProblem);

    const std::filesystem::path& path() const { return path_; }

    // The version on disk now, without reading it.
    std::optional<FileStamp> currentStamp() const { return fileStampAt(path_); }

    // The stored settings, from a binary or XML file; no file is an empty domain. A file read whole that is not a
    // property list with a dictionary at its root is moved aside as "<file>.corrupt-<UTC time>", so that nothing is
    // lost silently, and reported; the domain then reads as empty. Where one root entry nests deeper than the
    // readers go, that entry alone is left out, and reported once for each version of the file. A file that cannot
    // be opened or read (no permission, no descriptor left, an I/O error, a folder, FIFO or device in its place, more
    // than kMaximumSize bytes) is left in place: throws std::system_error.
    Contents load() const;

    // Writes the settings atomically as a binary property list, replacing the file only with bytes that read back
    // as a dictionary, within kMaximumSize. Answers them as every reader of the file now gets them. Throws
    // std::invalid_argument, naming the key, for settings the format cannot hold and std::system_error when the
    // file cannot be replaced or would be too large; either way the file is left as it was.
    Contents save(const PlistDictionary& values) const;

    // Deletes the file; no file is fine. Throws std::system_error.
    void remove() const;

private:
    Contents setAside(const FileStamp& readStamp, const std::string& reason) const;
    std::optional<std::filesystem::path> moveAside() const;
    void reportKeysLeftOut(const FileStamp& version, const std::vector<std::string>& keys) const;

    std::filesystem::path path_;
    DefaultsProblemHandler reportProblem_;
    // The version whose entries left out were last reported.
    mutable std::optional<FileStamp> reportedVersion_;
};

}  // namespace vell
