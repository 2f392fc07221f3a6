#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Simulator/Link/Link.h"

#include <map>
#include <memory>

namespace vell {

// The status bar of the simulated Mac, reached through a link that introduced itself as this application's
// process. Its items must not outlive it.
class SimulatedStatusBar final : public StatusBar {
public:
    explicit SimulatedStatusBar(sim::Link& link);
    ~SimulatedStatusBar() override;
    SimulatedStatusBar(const SimulatedStatusBar&) = delete;
    SimulatedStatusBar& operator=(const SimulatedStatusBar&) = delete;

    std::unique_ptr<StatusItem> statusItem(double length) override;
    void removeStatusItem(StatusItem& item) override;
    double thickness() override;
    Publisher<WindowID> windowOcclusionChanges() override { return occlusionChanges_->publisher(); }
    Publisher<StatusBarLayoutChange> layoutChanges() override { return layoutChanges_->publisher(); }

    // What a click on one of this application's items sends, and on which of its events.
    struct ItemAction {
        EventMask sendsOn = eventMaskBit(EventType::leftMouseUp);
        std::function<void(const Event&)> action;
        std::function<void()> visibilityChanged;
    };
    // Presses and releases on this application's items, by item, waiting for their actions.
    using Actions = std::map<std::uint64_t, ItemAction>;

private:
    sim::Link& link_;
    std::shared_ptr<Actions> actions_ = std::make_shared<Actions>();
    std::shared_ptr<PassthroughSubject<WindowID>> occlusionChanges_ = std::make_shared<PassthroughSubject<WindowID>>();
    std::shared_ptr<PassthroughSubject<StatusBarLayoutChange>> layoutChanges_ =
        std::make_shared<PassthroughSubject<StatusBarLayoutChange>>();
    sim::Link::PushHandlerId layoutHandler_;
    sim::Link::PushHandlerId occlusionHandler_;
    sim::Link::PushHandlerId itemEventHandler_;
    sim::Link::PushHandlerId visibilityHandler_;
};

}  // namespace vell
