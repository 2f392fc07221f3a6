#include "Vell/Settings/Permission.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/Merge.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/TimerPublisher.h"

namespace vell {

namespace {

// The current time, once, to each subscriber as it subscribes.
Publisher<ContinuousInstant> currentInstantOnce() {
    return Publisher<ContinuousInstant>([](Receiver<ContinuousInstant> receiver) {
        receiver(ContinuousClock::now());
        return Subscription();
    });
}

}  // namespace

Permission::Permission(Kind kind) : kind_(std::move(kind)) {
    setHasPermission(kind_.check());
    startCheck();
}

void Permission::setHasPermission(bool granted) {
    requireMainActor();
    if (granted == hasPermission_.get()) return;
    hasPermission_.set(granted);
    if (onChange_) onChange_();
}

// The check at once runs while the new polling is still being subscribed, before it is kept: a permission that
// is granted already cancels only the polling it replaces, and its new polling ends at its first timer tick.
void Permission::startCheck() {
    requireMainActor();
    const auto ticks = merge(timerPublisher(kPollInterval, RunLoop::main()), currentInstantOnce());
    // The subscription is the permission's own, so no tick reaches a permission that is gone.
    Subscription polling = ticks.sink([this](const ContinuousInstant&) { tick(); });
    timerCancellable_ = std::move(polling);
}

void Permission::tick() {
    setHasPermission(kind_.check());
    if (hasPermission()) timerCancellable_.cancel();
}

void Permission::performRequest() {
    requireMainActor();
    startCheck();
    kind_.request();
    if (kind_.settingsURL) kind_.openSettings(*kind_.settingsURL);
}

}  // namespace vell
