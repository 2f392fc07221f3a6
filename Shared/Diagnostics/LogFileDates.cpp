/*
 * Asks the kernel for a file's birth and modification times in a single statx call, converts them
 * to wall-clock instants and picks one as the creation date. A failed call gives empty dates
 * rather than an error, which creationDate then resolves from the file name or the distant past.
 */
#include "Shared/Diagnostics/LogFileDates.h"

#include "Shared/Diagnostics/LogFileNames.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace vell {

namespace {

WallInstant wallInstant(const statx_timestamp& stamp) {
    const auto sinceEpoch = std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec);
    return WallInstant(std::chrono::duration_cast<WallInstant::duration>(sinceEpoch));
}

}  // namespace

LogFileDates readLogFileDates(const std::filesystem::path& file) {
    struct statx status {};
    if (::statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &status) != 0) return {};
    LogFileDates dates;
    // The kernel reports in stx_mask which times it filled in; without this test a missing one
    // would be read as a zero stamp, the year 1970.
    if (status.stx_mask & STATX_BTIME) dates.birth = wallInstant(status.stx_btime);
    if (status.stx_mask & STATX_MTIME) dates.modification = wallInstant(status.stx_mtime);
    return dates;
}

WallInstant creationDate(const LogFileDates& dates, std::string_view fileName) {
    if (dates.birth) return *dates.birth;
    if (auto stamp = timestampInLogFileName(fileName)) return *stamp;
    return dates.modification.value_or(distantPast());
}

}  // namespace vell
