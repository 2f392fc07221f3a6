/*
 * Sets up logging for client tests and picks the client's own lines out of the recorded system
 * log, by category and level or by exact text.
 */
#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include "tests/Support/TestDiagnosticEnvironment.h"

#include <algorithm>

namespace vell::test {

// home_ is declared before logger, so the fresh home is in place when the logger's environment is
// made.
ServiceClientFixture::ServiceClientFixture(std::string category)
    : category_(std::move(category)), logger(DiagnosticLogger::create(testDiagnosticEnvironment("ServiceClientTests"))) {
    logger->setEnabled(true);
}

std::vector<std::string> ServiceClientFixture::errors() const {
    std::vector<std::string> found;
    for (const auto& record : systemLog.records()) {
        if (record.category == category_ && record.level == LogLevel::error) found.push_back(record.message);
    }
    return found;
}

std::size_t ServiceClientFixture::countOf(const std::string& message) const {
    const auto all = messages();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), message));
}

}  // namespace vell::test
