#pragma once

#include "Vell/Foundation/ObservedProperty.h"

#include <set>
#include <string>

namespace vell {

// The items moved from the visible section into the hidden one because they would have stood under the notch,
// for as long as they wait there: the notch-overflow rebalance adds each one it ejects, the profile apply's plan
// replaces them with its own, and the saved order's building keeps only those still hidden. Owned by the item
// manager. Main thread only.
class NotchOverflowEjections {
public:
    NotchOverflowEjections() = default;
    NotchOverflowEjections(const NotchOverflowEjections&) = delete;
    NotchOverflowEjections& operator=(const NotchOverflowEjections&) = delete;

    // The ejected items' identifiers; their observers hear of every change.
    const ObservedProperty<std::set<std::string>>& identifiers() const;

    // One more item ejected.
    void recordEjection(const std::string& identifier);
    // A plan's ejections in place of all before, none included.
    void recordPlannedEjections(std::set<std::string> identifiers);
    // None ejected any longer: the notch is not handled on the active menu bar's screen.
    void clear();
    // Only the ejected items among `stillHidden` stay.
    void keepOnly(const std::set<std::string>& stillHidden);

private:
    ObservedProperty<std::set<std::string>> identifiers_{{}};
};

}  // namespace vell
