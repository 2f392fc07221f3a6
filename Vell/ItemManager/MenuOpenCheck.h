#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Concurrency/PassthroughSubject.h"
#include "Platform/Concurrency/Subscription.h"
#include "Platform/Concurrency/Task.h"
#include "Platform/Concurrency/TaskHandle.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Common/MenuWindowCandidate.h"
#include "Vell/ItemManager/ItemCache/ItemCache.h"

#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace vell {

class MenuBarItemReader;
class Platform;

// Whether a menu of a menu-bar item is open, asked before every automatic change of the bar. An answer is reused
// for 0.25 s, and callers that come while a probe runs share it. Owned by the item manager. Main thread only.
class MenuOpenCheck {
public:
    // What the check takes from its owner, all of which outlive it.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        // The items whose processes may own an open menu: the on-screen ones of the published cache.
        const ObservedProperty<ItemCache>& itemCache;
        DiagLog log;
    };

    explicit MenuOpenCheck(Dependencies dependencies);
    MenuOpenCheck(const MenuOpenCheck&) = delete;
    MenuOpenCheck& operator=(const MenuOpenCheck&) = delete;

    // The untitled menu-level windows, not Control Center's, of the processes behind the on-screen items (asking
    // the item service for the sources of the items Control Center hosts only when no window matched otherwise),
    // probed off the main thread; one of them is an open menu when it is not an overlay of half a display or more,
    // and was first seen less than 30 s ago (30 s back at the first evaluation) or lies under the pointer.
    Task<bool> isAnyItemMenuOpen();
    // Called each time a probe starts, before it reads anything.
    Subscription observeProbeStart(std::function<void()> observer) const;

private:
    bool evaluateMenuWindowCandidates(const std::vector<MenuWindowCandidate>& candidates);

    Platform& platform_;
    MenuBarItemReader& reader_;
    const ObservedProperty<ItemCache>& itemCache_;
    const DiagLog log_;

    TaskHandle<std::vector<MenuWindowCandidate>> probe_;
    PassthroughSubject<std::monostate> probeStarts_;
    std::optional<bool> cachedResult_;
    std::optional<ContinuousInstant> cachedAt_;
    std::map<WindowID, ContinuousInstant> menuWindowFirstSeen_;
    bool hasSeededMenuWindowProbe_ = false;
};

}  // namespace vell
