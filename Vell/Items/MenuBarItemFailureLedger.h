#pragma once

#include "Platform/Bundle/Bundle.h"
#include "Platform/Concurrency/Clock.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/Defaults.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vell {

struct MenuBarItem;

// Which menu-bar items failed to react to synthetic mouse events, so that moves and clicks hold off an item
// whose owner did not answer and recognise items that keep not answering. Per item it keeps a back-off (30
// seconds per failure since the item last answered, at most 300), a count of failures that look like lack of
// response, and from the third of those a dated mark that the item is unresponsive. Marks last 14 days across
// launches of one build; the rest lasts for the process. Entries are keyed by the item's normalised identifier.
// Lives on the main thread; every change to the marks is written to the settings before the call returns.
class MenuBarItemFailureLedger {
public:
    // Loads the marks stored for this build and rule version, dropping expired ones, or drops every stored
    // mark when they were stored by another build.
    explicit MenuBarItemFailureLedger(UserDefaults& defaults = Defaults::store(), const Bundle& bundle = Bundle::main(),
                                      DiagLog log = DiagLog("MenuBarItemFailureLedger"));
    MenuBarItemFailureLedger(const MenuBarItemFailureLedger&) = delete;
    MenuBarItemFailureLedger& operator=(const MenuBarItemFailureLedger&) = delete;

    // Whether the item carries a mark younger than 14 days; an older mark is forgotten on the way.
    bool isMarkedUnresponsive(const MenuBarItem& item);

    // Whether the latest failure of the item (or of the normalised identifier) lies within its back-off window
    // at `now`.
    bool isBackingOff(const MenuBarItem& item, ContinuousInstant now) const;
    bool isBackingOff(std::string_view identifier, ContinuousInstant now) const;

    // A failure at `now`. Every failure lengthens the back-off. A failure that is not definitive (a time-out,
    // the owner did not respond) of an application's item also counts towards a mark, or refreshes an existing
    // one; a definitive failure has another known cause and never marks.
    void recordFailure(const MenuBarItem& item, bool isDefinitive, ContinuousInstant now);
    // The item answered: forgets everything about it.
    void recordResponse(const MenuBarItem& item);
    // Forgets everything about every item.
    void removeAll();

private:
    struct Backoff {
        std::int64_t count = 0;
        ContinuousInstant lastFailure;
    };

    // MenuBarItemFailureLedger+Persistence.cpp
    void loadMarks();
    // Marks stored for this build, without expired ones; none when the stored dictionary is of the wrong shape.
    // Answers whether it left any out.
    bool readStoredMarks();
    void persist();

    static bool hasExpired(WallInstant markDate);
    void mark(const std::string& identifier);

    UserDefaults& defaults_;
    const std::string buildText_;
    const DiagLog log_;
    std::map<std::string, Backoff, std::less<>> backoffHistory_;
    std::map<std::string, WallInstant, std::less<>> markDates_;
    std::map<std::string, std::int64_t, std::less<>> provisionalMarks_;
};

}  // namespace vell
