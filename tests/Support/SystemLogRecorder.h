#pragma once

#include "Platform/Log/SystemLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace vell::test {

// Keeps the records written to the system log while it lives, instead of sending them anywhere.
class SystemLogRecorder {
public:
    SystemLogRecorder() {
        previous_ = setSystemLogSink([this](const SystemLogRecord& record) {
            std::lock_guard lock(mutex_);
            records_.push_back(record);
        });
    }
    ~SystemLogRecorder() { setSystemLogSink(std::move(previous_)); }
    SystemLogRecorder(const SystemLogRecorder&) = delete;
    SystemLogRecorder& operator=(const SystemLogRecorder&) = delete;

    std::vector<SystemLogRecord> records() const {
        std::lock_guard lock(mutex_);
        return records_;
    }

    // The messages of one category, in order.
    std::vector<std::string> messages(const std::string& category) const {
        std::vector<std::string> found;
        for (const auto& record : records()) {
            if (record.category == category) found.push_back(record.message);
        }
        return found;
    }

private:
    mutable std::mutex mutex_;
    std::vector<SystemLogRecord> records_;
    SystemLogSink previous_;
};

}  // namespace vell::test
