/*
 * Keeps a bounded folder of report files. writeAutomatically picks a free name, writes the report
 * and then deletes the oldest ones, in that order, so a failed write throws before anything is
 * deleted. isReportFileName decides what counts as a report, and pruning leaves other files alone.
 */
#include "Vell/ItemManager/MoveFailureDiagnosticReport.h"

#include "Platform/Defaults/AtomicFile.h"
#include "Vell/Foundation/BundleProperties.h"

#include <algorithm>
#include <system_error>

namespace vell {

namespace {

namespace fs = std::filesystem;

struct ReportEntry {
    fs::path path;
    std::string name;
    // None when it cannot be read: such an entry counts as the oldest.
    std::optional<fs::file_time_type> modified;
};

// Looks at the entry itself without following links, so a link with a missing target still takes
// the name. A status that cannot be read counts as taken too.
bool isTaken(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// The folder's reports, skipping hidden entries; empty when the folder cannot be listed.
std::vector<ReportEntry> reportEntries(const fs::path& folder) {
    std::vector<ReportEntry> reports;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return reports;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.') || !MoveFailureDiagnosticReport::isReportFileName(name)) continue;
        std::error_code dateError;
        const auto modified = entry.last_write_time(dateError);
        reports.push_back({entry.path(), name, dateError ? std::nullopt : std::optional(modified)});
    }
    return reports;
}

bool isNewer(const ReportEntry& first, const ReportEntry& second) {
    // Newest first. An empty optional compares less than any date, so undated entries sort last
    // and are pruned first; equal dates fall back to the name.
    if (first.modified != second.modified) return first.modified > second.modified;
    return first.name > second.name;
}

}  // namespace

bool MoveFailureDiagnosticReport::isReportFileName(const std::string& name) {
    const fs::path path(name);
    return path.extension() == ".txt" && name.starts_with(displayName() + "-move-diagnostic-");
}

fs::path MoveFailureDiagnosticReport::writeAutomatically(const MoveFailureDiagnosticReport& report,
                                                        const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path file = uniqueReportURL(folder, report.suggestedFileName);
    replaceFileAtomically(file, report.text);
    pruneReportFolder(folder, kKeptReports);
    return file;
}

fs::path MoveFailureDiagnosticReport::uniqueReportURL(const fs::path& folder, const std::string& fileName) {
    const fs::path wanted = folder / fileName;
    if (!isTaken(wanted)) return wanted;
    const fs::path name(fileName);
    const std::string base = name.stem().string();
    const std::string extension = name.extension().string();
    // When x.txt is taken this tries x-2.txt, then x-3.txt. The number goes before the extension,
    // so the name still passes isReportFileName and can be pruned later.
    for (std::int64_t number = 2;; ++number) {
        const fs::path candidate = folder / (base + "-" + std::to_string(number) + extension);
        if (!isTaken(candidate)) return candidate;
    }
}

void MoveFailureDiagnosticReport::pruneReportFolder(const fs::path& folder, std::int64_t keep) {
    std::vector<ReportEntry> reports = reportEntries(folder);
    std::ranges::sort(reports, isNewer);
    // A negative `keep` acts as 0, which removes all reports; with 5 reports and a `keep` of 3,
    // indexes 3 and 4 go.
    const auto kept = static_cast<std::size_t>(std::max<std::int64_t>(keep, 0));
    for (std::size_t index = kept; index < reports.size(); ++index) {
        // A report that cannot be removed is passed over, and the rest are still tried.
        std::error_code ignored;
        fs::remove(reports[index].path, ignored);
    }
}

}  // namespace vell
