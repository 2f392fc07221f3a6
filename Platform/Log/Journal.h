#pragma once

#include "Platform/Log/SystemLog.h"

#include <string>
#include <vector>

namespace vell {

// True when the systemd journal's socket exists on this machine; looked up once per process.
bool journalIsPresent();

// The journal fields of one record: MESSAGE, PRIORITY (syslog numbering), SUBSYSTEM and CATEGORY.
std::vector<std::string> journalFields(const SystemLogRecord& record);

// Sends one record to the journal; a failure is ignored, as the system log never fails its callers.
void sendToJournal(const SystemLogRecord& record);

}  // namespace vell
