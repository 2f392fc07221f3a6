/*
 * Declares the screen facility, which answers queries through the link and publishes parameter
 * changes from a subject that its push handler feeds.
 */
#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Screens/Screens.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The screens of the simulated Mac, reached through a link.
class SimulatedScreens final : public Screens {
public:
    explicit SimulatedScreens(sim::Link& link);
    ~SimulatedScreens() override;
    SimulatedScreens(const SimulatedScreens&) = delete;
    SimulatedScreens& operator=(const SimulatedScreens&) = delete;

    std::vector<Screen> screens() override;
    std::optional<Screen> mainScreen() override;
    bool isBuiltInDisplay(DisplayID display) override;
    Publisher<ScreenParametersChange> parameterChanges() override { return changes_.publisher(); }

private:
    sim::Link& link_;
    // Declared before the handler's identifier, so the subject exists by the time the handler is
    // registered.
    PassthroughSubject<ScreenParametersChange> changes_;
    sim::Link::PushHandlerId pushHandler_;
};

}  // namespace vell
