#pragma once

#include "tests/Support/SystemLogRecorder.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// The lines one logger category writes while this lives, as "LEVEL message", each handed out once.
class CategoryLogLines {
public:
    explicit CategoryLogLines(std::string category) : category_(std::move(category)) {}

    // The category's lines since the last look.
    std::vector<std::string> sinceLastLook() {
        std::vector<std::string> lines;
        const auto records = recorder_.records();
        for (; seen_ < records.size(); ++seen_) {
            const auto& record = records[seen_];
            if (record.category != category_) continue;
            lines.push_back(std::string(logLevelName(record.level)) + " " + record.message);
        }
        return lines;
    }

private:
    SystemLogRecorder recorder_;
    std::string category_;
    std::size_t seen_ = 0;
};

}  // namespace vell::test
