/*
 * Fixes whatever ends up in a log file, from the time zone to the version texts, so tests can
 * compare whole files. environment() and expectedHeader() repeat the same values and must change
 * together.
 */
#include "tests/Shared/Diagnostics/DiagnosticsFixture.h"

#include "tests/Support/TestDiagnosticEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace vell::test {

namespace fs = std::filesystem;

DiagnosticsFixture::DiagnosticsFixture() {
    // The C library takes up a changed TZ reliably only after tzset().
    home_.setEnvironment("TZ", "UTC");
    ::tzset();
}

// Runs before the members are destroyed, so queued jobs still find the temporary folder and the
// recorder.
DiagnosticsFixture::~DiagnosticsFixture() { settle(); }

DiagnosticEnvironment DiagnosticsFixture::environment() const {
    auto environment = testDiagnosticEnvironment("DiagnosticsTests");
    environment.shortVersion = "1.2";
    environment.bundleVersion = "34";
    environment.commit = "abc123";
    return environment;
}

std::shared_ptr<DiagnosticLogger> DiagnosticsFixture::startApplicationLogger(RotationPolicy policy) {
    auto logger = makeLogger();
    logger->setRotationPolicy(policy);
    logger->setEnabled(true);
    settle();
    return logger;
}

fs::path DiagnosticsFixture::logFolder() const { return root / "state" / "Vell" / "Logs"; }

std::vector<std::string> DiagnosticsFixture::logFolderNames() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a missing folder gives an empty range instead of an exception.
    for (const auto& entry : fs::directory_iterator(logFolder(), error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string expectedHeader(const std::string& started) {
    const std::string rule(40, '=');
    return rule + "\nVell Diagnostic Log\nStarted: " + started +
           "\nProcess: DiagnosticsTests\nVersion: 1.2 (34) commit abc123\nmacOS: Linux 6.1\n" + rule + "\n\n";
}

}  // namespace vell::test
