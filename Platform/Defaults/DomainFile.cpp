#include "Platform/Defaults/DomainFile.h"

#include "Platform/Concurrency/Clock.h"
#include "Platform/Defaults/AtomicFile.h"
#include "Platform/Defaults/PlistCoding.h"
#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <stdexcept>

namespace vell {

namespace {

constexpr int kMaximumAsideAttempts = 100;

std::string readAll(int fd, const std::filesystem::path& path) {
    std::string contents;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0) {
            return contents;
        }
        if (count < 0 && errno != EINTR) {
            throwLastError("cannot read " + path.string());
        }
        if (count > 0) {
            contents.append(buffer, static_cast<std::size_t>(count));
        }
    }
}

std::string utcTimestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(WallClock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Never replaces an earlier file set aside at the same second.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

std::string setAsideNotice(const std::filesystem::path& path, const std::string& reason,
                           const std::optional<std::filesystem::path>& aside) {
    std::string message = "Preferences file " + path.string() + " is unreadable (" + reason + "); ";
    message += aside ? "moved it to " + aside->string() + " and treating the domain as empty"
                     : "could not move it aside; treating the domain as empty";
    return message;
}

std::optional<PlistDictionary> dictionaryFrom(std::string_view bytes) {
    auto root = decodePlist(bytes);
    if (!root || !root->getIf<PlistDictionary>()) {
        return std::nullopt;
    }
    return std::move(std::get<PlistDictionary>(root->storage));
}

}  // namespace

DomainFile::DomainFile(std::filesystem::path path, DefaultsProblemHandler reportProblem)
    : path_(std::move(path)), reportProblem_(std::move(reportProblem)) {}

DomainFile::Contents DomainFile::load() const {
    const OwnedFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return {};
        }
        throwLastError("cannot read " + path_.string());
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        throwLastError("cannot read " + path_.string());
    }
    const FileStamp stamp = fileStampOf(status);
    auto values = dictionaryFrom(readAll(fd.get(), path_));
    if (!values) {
        return setAside(stamp, "not a property list with a dictionary at its root and every value in range");
    }
    return {stamp, std::move(*values)};
}

DomainFile::Contents DomainFile::save(const PlistDictionary& values) const {
    const std::string bytes = encodeBinaryPlist(values);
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

std::optional<std::filesystem::path> DomainFile::moveAside() const {
    const std::string base = path_.string() + ".corrupt-" + utcTimestamp();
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
