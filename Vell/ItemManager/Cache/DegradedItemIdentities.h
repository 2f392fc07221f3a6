#pragma once

#include "Platform/Defaults/UserDefaults.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Foundation/ObservedProperty.h"
#include "Vell/ItemManager/Clicks/AXIdentityCatalog.h"
#include "Vell/Items/MenuBarItem.h"

#include <map>
#include <span>
#include <vector>

namespace vell {

class MenuBarItemReader;
class Platform;

// The items whose window names only their host (Control Center or SystemUIServer), matched by frame to what the
// hosts' accessibility trees tell of them, while the person has the enrichment turned on. Owned by the item
// manager; the cache pass's divider stage hands it each reading. Main thread only.
class DegradedItemIdentities {
public:
    // What the identities take from their owner, all of which outlive them.
    struct Dependencies {
        Platform& platform;
        MenuBarItemReader& reader;
        // Where the enrichment's setting is read.
        const UserDefaults& defaults;
        DiagLog log;
    };
    using Identities = std::map<WindowID, AXIdentityCatalog::AXItemIdentity>;

    explicit DegradedItemIdentities(Dependencies dependencies);
    DegradedItemIdentities(const DegradedItemIdentities&) = delete;
    DegradedItemIdentities& operator=(const DegradedItemIdentities&) = delete;

    // A numbered Control Center slot, or a window title of more than two non-empty dot-separated parts.
    static bool isDegradedItem(const MenuBarItem& item);
    // With "EnableDegradedItemAXEnrichment" on, the identities of the degraded items among `items`; with it off
    // (absent or of another type), none, stored only when some were held.
    void refreshDegradedItemIdentities(std::span<const MenuBarItem> items);
    // The identities by window; every store tells the observers, also of an equal value.
    const ObservedProperty<Identities, ChangeCheck::always>& degradedItemAXIdentities() const { return identities_; }

private:
    // Replaces the identities with those of the degraded items among `items`.
    void enrichDegradedItemIdentities(std::span<const MenuBarItem> items);

    Platform& platform_;
    MenuBarItemReader& reader_;
    const UserDefaults& defaults_;
    const DiagLog log_;

    ObservedProperty<Identities, ChangeCheck::always> identities_{{}};
};

}  // namespace vell
