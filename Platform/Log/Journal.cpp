/*
 * Hands log records to the systemd journal as separate named fields. Each record becomes a few
 * NAME=value strings, which an array of iovecs then points to, and the whole goes out in one call.
 * The level is mapped to the syslog scale, where a smaller number is more severe, so an error is
 * sent as PRIORITY=3.
 */
#include "Platform/Log/Journal.h"

#include <systemd/sd-journal.h>

#include <sys/stat.h>
#include <sys/uio.h>
#include <syslog.h>

namespace vell {

namespace {

constexpr const char* kJournalSocket = "/run/systemd/journal/socket";

int syslogPriority(LogLevel level) {
    switch (level) {
        case LogLevel::debug: return LOG_DEBUG;
        case LogLevel::info: return LOG_INFO;
        case LogLevel::notice: return LOG_NOTICE;
        case LogLevel::warning: return LOG_WARNING;
        case LogLevel::error: return LOG_ERR;
    }
    return LOG_INFO;
}

}  // namespace

bool journalIsPresent() {
    static const bool present = [] {
        struct stat status {};
        return ::stat(kJournalSocket, &status) == 0 && S_ISSOCK(status.st_mode);
    }();
    return present;
}

std::vector<std::string> journalFields(const SystemLogRecord& record) {
    return {
        "MESSAGE=" + record.message,
        "PRIORITY=" + std::to_string(syslogPriority(record.level)),
        "SUBSYSTEM=" + record.subsystem,
        "CATEGORY=" + record.category,
    };
}

void sendToJournal(const SystemLogRecord& record) {
    // Sent as raw fields rather than through a format string, so a message may hold any bytes, line breaks too.
    auto fields = journalFields(record);
    std::vector<iovec> vectors;
    vectors.reserve(fields.size());
    // The vectors point into the strings themselves, so the loop takes references and the strings
    // must outlive the send.
    for (auto& field : fields) vectors.push_back({field.data(), field.size()});
    ::sd_journal_sendv(vectors.data(), static_cast<int>(vectors.size()));
}

}  // namespace vell
