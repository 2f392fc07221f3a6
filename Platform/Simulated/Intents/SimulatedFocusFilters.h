#pragma once

#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Intents/FocusFilters.h"
#include "Simulator/Link/Link.h"

namespace vell {

// The application's Focus filter on the simulated Mac, which keeps the person's Focus; its requests to perform
// the filter arrive as pushes, on the link's executor.
class SimulatedFocusFilters final : public FocusFilters {
public:
    explicit SimulatedFocusFilters(sim::Link& link);
    ~SimulatedFocusFilters() override;
    SimulatedFocusFilters(const SimulatedFocusFilters&) = delete;
    SimulatedFocusFilters& operator=(const SimulatedFocusFilters&) = delete;

    void registerFilter() override;
    Publisher<FocusFilterValue> performRequests() override { return requested_.publisher(); }
    FocusFilterValue current() override;

private:
    sim::Link& link_;
    PassthroughSubject<FocusFilterValue> requested_;
    sim::Link::PushHandlerId requestHandler_;
};

}  // namespace vell
