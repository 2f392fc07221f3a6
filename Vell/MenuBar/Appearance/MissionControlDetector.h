#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/Foundation/RegisteredWindow.h"

#include <chrono>
#include <memory>
#include <optional>

namespace vell {

class Bridging;
class Screens;
class Workspace;

// Tells whether Mission Control is on screen, which the system announces nowhere. Mission Control moves and
// scales the windows it shows, so the detector keeps a tiny invisible probe window that goes with the Spaces
// like any other and polls the window server for where it is shown: a probe away from its resting place for
// more than a tenth of a second means Mission Control is up. It polls every 0.2 s, and every 0.1 s while active
// or for 2 s after a Space change, a change of screens or the start of a displacement. The owner hands over the
// probe, then calls configureCancellables and startPolling; stop ends it all. Logs nothing of its own. Every
// field is observable and tells only of real changes. Main thread only.
class MissionControlDetector {
public:
    struct Dependencies {
        const Bridging& bridging;
        Workspace& workspace;
        Screens& screens;
    };

    static constexpr Duration kFastPollInterval = std::chrono::milliseconds(100);
    static constexpr Duration kRestingPollInterval = std::chrono::milliseconds(200);
    // How long fast polling lasts after a step-up signal.
    static constexpr Duration kStepUpDuration = std::chrono::seconds(2);
    // How long the probe must stay displaced, strictly more, before Mission Control is judged active.
    static constexpr Duration kActivationDelay = std::chrono::milliseconds(100);
    // How far the probe must move on each axis, strictly more, to count as displaced (points).
    static constexpr double kDisplacementThreshold = 1.0;

    explicit MissionControlDetector(Dependencies dependencies);
    ~MissionControlDetector();
    MissionControlDetector(const MissionControlDetector&) = delete;
    MissionControlDetector& operator=(const MissionControlDetector&) = delete;

    // Whether a probe shown at `origin` has left `restOrigin`: moved by more than the threshold on both axes.
    static bool isDisplaced(const Point& restOrigin, const Point& origin);

    Observable<bool> isActive{false};
    // The probe window, handed over by the owner, which orders it in.
    Observable<std::shared_ptr<RegisteredWindow>> probeWindow{nullptr};
    // Where the window server last showed the probe at rest (its global space, in points).
    Observable<std::optional<Point>> probeAtRestOrigin{std::nullopt};
    // When the current displacement of the probe was first seen.
    Observable<std::optional<ContinuousInstant>> missionControlDisplacedSince{std::nullopt};
    // The last event that asks for fast polling.
    Observable<std::optional<ContinuousInstant>> lastStepUpSignal{std::nullopt};

    // Follows Space changes (a step-up signal) and screen changes (a new rest origin to capture, then a step-up
    // signal; a judgement already made stands until a later poll), replacing what it followed before.
    void configureCancellables();
    // Polls from now on, in place of any earlier polling.
    void startPolling();
    // Ends polling and following, closes and forgets the probe and clears every field, isActive last.
    void stop();

    // One poll: where the window server shows the probe, judged against its rest origin.
    void checkProbeDisplacement();

private:
    Task<void> pollUntilCancelled();
    Duration pollInterval() const;
    void clearDisplacement();

    Dependencies dependencies_;
    SubscriptionSet cancellables_;
    TaskHandle<void> pollTask_;
};

}  // namespace vell
