/*
 * Loads, saves and deletes one property-list file, pairing its settings with a stamp of the
 * version they belong to. Loading decodes the bytes and hands a file that does not decode to
 * setAside, which moves it only while the path still shows the stamp just read. Saving encodes,
 * checks the size and decodes its own bytes before the atomic replacement, so a failed check
 * leaves the disk untouched. Undecodable content goes to the problem handler, while failures to
 * read or write are thrown.
 */
#include "Platform/Defaults/DomainFile.h"

#include "Platform/Concurrency/Clock.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Defaults/BinaryPlist.h"
#include "Platform/Defaults/PlistCoding.h"
#include "Platform/Files/LastError.h"
#include "Platform/Files/RegularFileRead.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>

namespace vell {

namespace {

constexpr int kMaximumAsideAttempts = 100;

std::string utcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(WallClock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    // A four-digit year gives sixteen characters and the terminator, with no separator that a file
    // name could not hold.
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Never replaces an earlier file set aside at the same second.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    // The kernel tests for the target and renames in one step, so no other process can take the
    // name in between. A taken name leaves EEXIST in errno, which moveAside relies on.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

std::string setAsideNotice(const std::filesystem::path& path, const std::string& reason,
                           const std::optional<std::filesystem::path>& aside) {
    std::string message = "Preferences file " + path.string() + " is unreadable (" + reason + "); ";
    message += aside ? "moved it to " + aside->string() + " and treating the domain as empty"
                     : "could not move it aside; treating the domain as empty";
    return message;
}

std::string reasonFor(DomainDecodingError error) {
    switch (error) {
        case DomainDecodingError::notADomain:
            return "not a property list with a dictionary at its root and every value in range";
        case DomainDecodingError::nestsTooDeep:
            return "nests deeper than " + std::to_string(bplist::kMaximumDepth) + " levels";
    }
    return "unreadable";
}

std::string quotedList(const std::vector<std::string>& keys) {
    std::string text;
    for (const std::string& key : keys) text += (text.empty() ? "\"" : ", \"") + key + "\"";
    return text;
}

// Bytes about to be written are read back as every reader will read them.
std::optional<PlistDictionary> dictionaryFrom(std::string_view bytes) {
    auto decoded = decodeDomain(bytes);
    auto* domain = std::get_if<DecodedDomain>(&decoded);
    // Stricter than load, which tolerates keys cut for depth: a save that accepted them would
    // silently drop settings.
    if (!domain || !domain->keysTooDeep.empty()) return std::nullopt;
    return std::move(domain->values);
}

}  // namespace

DomainFile::DomainFile(std::filesystem::path path, DefaultsProblemHandler reportProblem)
    : path_(std::move(path)), reportProblem_(std::move(reportProblem)) {}

DomainFile::Contents DomainFile::load() const {
    RegularFileContents file;
    try {
        file = readRegularFile(path_, kMaximumSize);
    } catch (const std::system_error& error) {
        // The second code means a parent in the path is not a folder, so the file cannot exist
        // either. Other errors must not pass for an empty domain, or a caller could write over
        // settings it never saw.
        if (error.code() == std::errc::no_such_file_or_directory || error.code() == std::errc::not_a_directory) {
            return {};
        }
        throw;
    }
    // Taken from the status that came with the bytes, since a second look at the path might find a
    // newer file.
    const FileStamp stamp = fileStampOf(file.status);
    auto decoded = decodeDomain(file.bytes);
    if (const auto* error = std::get_if<DomainDecodingError>(&decoded)) return setAside(stamp, reasonFor(*error));
    auto& domain = std::get<DecodedDomain>(decoded);
    if (!domain.keysTooDeep.empty()) reportKeysLeftOut(stamp, domain.keysTooDeep);
    return {stamp, std::move(domain.values)};
}

DomainFile::Contents DomainFile::save(const PlistDictionary& values) const {
    const std::string bytes = encodeBinaryPlist(values);
    // Exactly 8,388,608 bytes still passes.
    if (bytes.size() > kMaximumSize) {
        throw std::system_error(std::make_error_code(std::errc::file_too_large),
                                "cannot store settings of more than " + sizeDescription(kMaximumSize) + " in " +
                                    path_.string());
    }
    auto written = dictionaryFrom(bytes);
    if (!written) {
        throw std::invalid_argument("cannot store settings that would not read back from " + path_.string());
    }
    const FileStamp stamp = replaceFileAtomically(path_, bytes);
    return {stamp, std::move(*written)};
}

void DomainFile::remove() const {
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
        throwLastError("cannot delete " + path_.string());
    }
}

// A file replaced since it was read is a new version, read afresh next time. Once the bad file is moved there
// is no file; when it cannot be moved its stamp is kept so that the same bad version is reported only once.
DomainFile::Contents DomainFile::setAside(const FileStamp& readStamp, const std::string& reason) const {
    const std::optional<FileStamp> stampNow = currentStamp();
    // A file that has vanished gives no stamp, which also differs from the one read, so nothing is
    // moved or reported.
    if (stampNow != readStamp) {
        return {readStamp, {}};
    }
    const auto aside = moveAside();
    reportProblem_(setAsideNotice(path_, reason, aside));
    if (aside) {
        return {};
    }
    return {stampNow, {}};
}

// Every write reads the file first: the same version is told of once.
void DomainFile::reportKeysLeftOut(const FileStamp& version, const std::vector<std::string>& keys) const {
    // Only the latest version is remembered, and it is recorded before the handler runs, so a
    // handler that loads the file again does not trigger a second report.
    if (reportedVersion_ == version) return;
    reportedVersion_ = version;
    reportProblem_("Preferences file " + path_.string() + " holds " + quotedList(keys) + " nested deeper than " +
                   std::to_string(bplist::kMaximumDepth) + " levels; reading the rest of it without " +
                   (keys.size() == 1 ? "that key" : "those keys") + ", which the next write leaves out");
}

std::optional<std::filesystem::path> DomainFile::moveAside() const {
    const std::string base = path_.string() + ".corrupt-" + utcTimestamp();
    // Tries the timestamped name, then the same with "-2" up to "-100". Only a taken name is worth
    // another try; a different error would not go away with a new suffix.
    for (int attempt = 1; attempt <= kMaximumAsideAttempts; ++attempt) {
        const std::filesystem::path candidate = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (renameWithoutReplacing(path_, candidate)) {
            return candidate;
        }
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace vell
