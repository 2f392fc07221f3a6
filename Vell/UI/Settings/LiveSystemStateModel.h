#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Vell/Automation/SystemState.h"

#include <functional>
#include <memory>

namespace vell {

class LiveSystemStateSource;
class RunLoop;
class TriggerFeatureFlagsManager;

// The Developer pane's live snapshot: replaced whole by each refresh, one refresh at a time, on appearing and then
// every 2 s from a timer in the common modes of the run loop (so it fires while a menu tracks), a tick during a
// refresh dropped. The location provider is made on appearing while Wi-Fi or location is on, and whenever that
// answer turns true later; each change of that answer refreshes too. Nothing happens on disappearing: the timer
// ends and a refresh in flight finishes. The source, the flags and the loop must outlive it. Main thread only.
class LiveSystemStateModel {
public:
    static constexpr Duration kInterval = std::chrono::seconds(2);

    LiveSystemStateModel(LiveSystemStateSource& source, TriggerFeatureFlagsManager& flags, RunLoop& loop);

    ~LiveSystemStateModel();

    const SystemState& liveState() const { return shared_->liveState; }
    bool isRefreshing() const { return shared_->isRefreshing; }
    // Told after each new snapshot and each change of the enabled sources, while the model lives.
    void setOnChange(std::function<void()> onChange) { shared_->onChange = std::move(onChange); }

    void appear();
    void disappear();
    void refresh();

private:
    // What a refresh writes when it ends, which may be after the model went.
    struct Shared {
        SystemState liveState;
        bool isRefreshing = false;
        std::function<void()> onChange;

        void changed() const {
            if (onChange) onChange();
        }
    };

    bool needsLocation() const;
    static Task<void> takeSnapshot(LiveSystemStateSource& source, std::shared_ptr<Shared> shared);

    LiveSystemStateSource& source_;
    TriggerFeatureFlagsManager& flags_;
    RunLoop& loop_;
    const std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    bool neededLocation_ = false;
    Subscription timer_;
    Subscription flagChanges_;
};

}  // namespace vell
