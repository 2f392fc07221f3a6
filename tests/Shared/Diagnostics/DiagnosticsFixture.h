#pragma once

#include "Shared/Diagnostics/DiagnosticEnvironment.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/SystemLogRecorder.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vell::test {

// Virtual time from 2026-01-01 00:00:00 UTC, the process's time zone set to UTC, HOME and the XDG folders in a
// fresh temporary folder, and the system log recorded, for the length of a test.
class DiagnosticsFixture : public VirtualTimeFixture {
protected:
    DiagnosticsFixture();
    ~DiagnosticsFixture() override;

    // A process named "DiagnosticsTests", version "1.2 (34) commit abc123", on "Linux 6.1", logging into
    // logFolder().
    DiagnosticEnvironment environment() const;

    std::shared_ptr<DiagnosticLogger> makeLogger() const { return DiagnosticLogger::create(environment()); }

    // The application's logger: the policy set, then switched on, everything queued done.
    std::shared_ptr<DiagnosticLogger> startApplicationLogger(RotationPolicy policy = {});

    // $XDG_STATE_HOME/Vell/Logs of the test.
    std::filesystem::path logFolder() const;

    // The names in the log folder, sorted; none when it does not exist.
    std::vector<std::string> logFolderNames() const;

    // Waits until every queued job has run, without moving time.
    void settle() { time.runUntilIdle(); }

private:
    TemporaryHome home_{"diagnostics"};

protected:
    const std::filesystem::path root = home_.root();
    SystemLogRecorder systemLog;
};

// The text that precedes a process's first entry in a file, as DiagnosticsFixture's environment writes it.
std::string expectedHeader(const std::string& started);

}  // namespace vell::test
