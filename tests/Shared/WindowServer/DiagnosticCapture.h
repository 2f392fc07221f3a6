#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "tests/Support/TemporaryHome.h"

#include <memory>
#include <string>
#include <vector>

namespace vell::test {

// A diagnostic log file of its own, switched on, in a temporary home, so that a test sees each entry with its
// level exactly as the file keeps it (the system log records warnings as errors).
class DiagnosticCapture {
public:
    DiagnosticCapture();

    // A logger that writes into this capture's file (and to the system log).
    DiagLog logger(std::string category) const { return DiagLog(std::move(category), logger_); }

    // The category's entries logged so far, in order, as "[LEVEL] message".
    std::vector<std::string> entries(const std::string& category) const;

private:
    TemporaryHome home_{"window-server-log"};
    std::shared_ptr<DiagnosticLogger> logger_;
};

}  // namespace vell::test
