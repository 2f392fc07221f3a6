#pragma once

#include "Shared/Diagnostics/DiagLog.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestDiagnosticEnvironment.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vell::test {

// A diagnostic log of the test's own in a temporary folder, for the item manager to write its failure reports
// beside.
struct ReportLog {
    DiagLog log() const { return DiagLog("MenuBarItemManager", logger); }
    std::filesystem::path reportFolder() const { return folder.path() / "Diagnostics"; }
    // The texts of the report folder's files, by name.
    std::vector<std::string> reports() const {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(reportFolder(), error)) files.push_back(entry.path());
        std::ranges::sort(files);
        std::vector<std::string> texts;
        for (const auto& file : files) texts.push_back(readFile(file));
        return texts;
    }

    TemporaryFolder folder{"reports"};
    std::shared_ptr<DiagnosticLogger> logger =
        DiagnosticLogger::create(testDiagnosticEnvironment("Vell", folder.path()));
};

}  // namespace vell::test
