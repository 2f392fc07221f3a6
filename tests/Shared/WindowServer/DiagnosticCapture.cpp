/*
 * Sets up a switched-on logger and reads its file back as level and message for one category.
 */
#include "tests/Shared/WindowServer/DiagnosticCapture.h"

#include "tests/Support/FileContents.h"
#include "tests/Support/TestDiagnosticEnvironment.h"

#include <regex>
#include <sstream>

namespace vell::test {

DiagnosticCapture::DiagnosticCapture() {
    logger_ = DiagnosticLogger::create(testDiagnosticEnvironment("WindowServerTests"));
    logger_->setEnabled(true);
}

std::vector<std::string> DiagnosticCapture::entries(const std::string& category) const {
    // "2026-01-01 00:00:00.000 [LEVEL] [Category] message"
    static const std::regex kEntry(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (\[[A-Z]+\]) \[([^\]]*)\] (.*)$)");
    // Entries the logger still holds must reach the file before it is read.
    logger_->flush();
    std::vector<std::string> found;
    std::istringstream lines(readFile(*logger_->currentLogFile()));
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        // The whole line must match, so a line without the timestamp and both brackets is skipped.
        // Nothing is removed from the file, so a later call returns earlier entries again.
        if (std::regex_match(line, match, kEntry) && match[2] == category) found.push_back(match[1].str() + " " + match[3].str());
    }
    return found;
}

}  // namespace vell::test
