#include "tests/Vell/Items/Support/ServiceClientFixture.h"

#include "Shared/Diagnostics/DiagnosticEnvironment.h"

#include <algorithm>

namespace vell::test {

namespace {

DiagnosticEnvironment applicationEnvironment() {
    DiagnosticEnvironment environment;
    environment.processName = "ServiceClientTests";
    environment.systemVersion = "Linux 6.1";
    environment.logDirectory = defaultLogDirectory();
    return environment;
}

}  // namespace

ServiceClientFixture::ServiceClientFixture(std::string category)
    : category_(std::move(category)), logger(DiagnosticLogger::create(applicationEnvironment())) {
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
