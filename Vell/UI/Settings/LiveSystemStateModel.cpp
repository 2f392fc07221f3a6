/*
 * Polls the source for snapshots between appear and disappear. appear refreshes at once, then
 * starts the timer and the flag subscription, which both lead back to refresh. That starts
 * takeSnapshot as a detached task, which writes into Shared and tells the listener; model and task
 * both hold Shared, so a late result still has a place to go.
 */
#include "Vell/UI/Settings/LiveSystemStateModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TimerPublisher.h"
#include "Vell/Automation/FeatureFlags/TriggerFeatureFlagsManager.h"
#include "Vell/UI/Settings/LiveSystemStateSource.h"

namespace vell {

LiveSystemStateModel::LiveSystemStateModel(LiveSystemStateSource& source, TriggerFeatureFlagsManager& flags,
                                           RunLoop& loop)
    : source_(source), flags_(flags), loop_(loop) {
    requireMainActor();
}

// A refresh in flight keeps Shared alive, so the listener is dropped here to keep it from being
// called later.
LiveSystemStateModel::~LiveSystemStateModel() { shared_->onChange = nullptr; }

bool LiveSystemStateModel::needsLocation() const {
    return flags_.isEnabled(TriggerFeature::wifiSSID) || flags_.isEnabled(TriggerFeature::location);
}

void LiveSystemStateModel::appear() {
    requireMainActor();
    refresh();
    neededLocation_ = needsLocation();
    if (neededLocation_) source_.ensureLocationProvider();
    timer_ = timerPublisher(kInterval, loop_, RunLoopMode::common).sink([this](ContinuousInstant) { refresh(); });
    flagChanges_ = flags_.enabledRawValuesChanges().sink([this](const std::set<std::string>&) {
        // Turning location on while Wi-Fi is already on leaves the answer true: no refresh, only
        // the notice below.
        if (const bool needed = needsLocation(); needed != neededLocation_) {
            neededLocation_ = needed;
            if (needed) source_.ensureLocationProvider();
            refresh();
        }
        shared_->changed();
    });
}

void LiveSystemStateModel::disappear() {
    requireMainActor();
    timer_.cancel();
    flagChanges_.cancel();
}

void LiveSystemStateModel::refresh() {
    requireMainActor();
    if (shared_->isRefreshing) return;
    shared_->isRefreshing = true;
    // Left to finish whatever becomes of the pane; the source outlives it.
    startTask(loop_, takeSnapshot(source_, shared_)).detach();
}

Task<void> LiveSystemStateModel::takeSnapshot(LiveSystemStateSource& source, std::shared_ptr<Shared> shared) {
    shared->liveState = co_await source.refreshLiveState();
    // Cleared before the notice, so a listener that calls refresh is not turned away.
    shared->isRefreshing = false;
    shared->changed();
}

}  // namespace vell
