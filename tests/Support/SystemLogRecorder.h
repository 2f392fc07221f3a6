#pragma once

#include "Platform/Log/SystemLog.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vell::test {

// Keeps the records written to the system log while it lives, instead of sending them anywhere; a recorder made
// while another lives hands each record on to it too, so that two can record at once. The sink owns a share of
// the records: a worker thread may still be calling a copy of it just after the recorder is gone.
class SystemLogRecorder {
public:
    SystemLogRecorder() {
        SystemLogSink previous = setSystemLogSink([state = state_](const SystemLogRecord& record) {
            SystemLogSink enclosing;
            {
                std::lock_guard lock(state->mutex);
                state->records.push_back(record);
                enclosing = state->enclosing;
            }
            if (enclosing) enclosing(record);
        });
        std::lock_guard lock(state_->mutex);
        state_->enclosing = std::move(previous);
    }
    ~SystemLogRecorder() {
        SystemLogSink previous;
        {
            std::lock_guard lock(state_->mutex);
            previous = std::exchange(state_->enclosing, nullptr);
        }
        setSystemLogSink(std::move(previous));
    }
    SystemLogRecorder(const SystemLogRecorder&) = delete;
    SystemLogRecorder& operator=(const SystemLogRecorder&) = delete;

    std::vector<SystemLogRecord> records() const {
        std::lock_guard lock(state_->mutex);
        return state_->records;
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
    struct State {
        std::mutex mutex;
        std::vector<SystemLogRecord> records;
        // The sink this one replaced: the default one when none was recording, which sends records nowhere here.
        SystemLogSink enclosing;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace vell::test
