#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/TaskHandle.h"

#include <functional>
#include <vector>

namespace vell {

// The one scripted demonstration a tour model plays at a time: each step waits its pause on the continuous clock
// and then makes its change. Playing a new script cancels the one before, which ends at its pause without
// touching the model; so does the end of the demonstration's owner. Main thread only.
class TourDemonstration {
public:
    struct Step {
        Duration pause;
        std::function<void()> change;
    };

    TourDemonstration() = default;
    TourDemonstration(const TourDemonstration&) = delete;
    TourDemonstration& operator=(const TourDemonstration&) = delete;
    ~TourDemonstration() { running_.cancel(); }

    void play(std::vector<Step> script);
    // Ends the running script where it stands.
    void cancel() { running_.cancel(); }

private:
    TaskHandle<void> running_;
};

}  // namespace vell
