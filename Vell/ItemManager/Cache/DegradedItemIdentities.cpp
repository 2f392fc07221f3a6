/*
 * Gives degraded items an identity by comparing their bounds with a catalogue built from the host
 * applications' accessibility trees. Each refresh reads the setting anew, so a change takes effect
 * at the next reading. The result is built whole in a local map and stored once, so observers see
 * no half-filled state, and identities of windows that are gone drop out with the old map.
 */
#include "Vell/ItemManager/Cache/DegradedItemIdentities.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Platform.h"
#include "Platform/Workspace/RunningApplication.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Items/ItemHostApplications.h"
#include "Vell/Items/MenuBarItemReader.h"

#include <algorithm>

namespace vell {

namespace {

constexpr std::string_view kDegradedEnrichmentKey = "EnableDegradedItemAXEnrichment";

// A reverse-DNS window title names a hosted item, not the item itself.
bool hasDottedTitle(const std::optional<std::string>& title) {
    if (!title) return false;
    int nonEmptyParts = 0;
    std::string_view rest = *title;
    while (!rest.empty()) {
        // Without another dot, find gives npos, which the minimum turns into the length of the
        // rest, so the last part counts as well. "a.b.c" has three parts and qualifies; "a..b" has
        // two and does not.
        const std::size_t dot = std::min(rest.find('.'), rest.size());
        if (dot > 0) ++nonEmptyParts;
        // Bounded because removing more than the view holds is undefined; after the last part
        // there is no dot to skip.
        rest.remove_prefix(std::min(dot + 1, rest.size()));
    }
    return nonEmptyParts > 2;
}

}  // namespace

DegradedItemIdentities::DegradedItemIdentities(Dependencies dependencies)
    : platform_(dependencies.platform),
      reader_(dependencies.reader),
      defaults_(dependencies.defaults),
      log_(std::move(dependencies.log)) {}

bool DegradedItemIdentities::isDegradedItem(const MenuBarItem& item) {
    return item.tag.isControlCenterGenericItem() || hasDottedTitle(item.title);
}

void DegradedItemIdentities::refreshDegradedItemIdentities(std::span<const MenuBarItem> items) {
    requireMainActor();
    if (defaults_.boolValue(kDegradedEnrichmentKey).value_or(false)) {
        enrichDegradedItemIdentities(items);
    } else if (!identities_.get().empty()) {
        // Storing tells the observers even when nothing changed, hence the check for held
        // identities first.
        identities_.set({});
    }
}

void DegradedItemIdentities::enrichDegradedItemIdentities(std::span<const MenuBarItem> items) {
    std::vector<MenuBarItem> degraded;
    std::ranges::copy_if(items, std::back_inserter(degraded), isDegradedItem);
    if (degraded.empty()) {
        identities_.set({});
        return;
    }
    const std::vector<RunningApplication> hosts = runningItemHostApplications(platform_.workspace());
    if (hosts.empty()) {
        log_.debug("enrichDegradedItemIdentities: " + std::to_string(degraded.size()) +
                   " degraded item(s) present but no Control Center/SystemUIServer host is running");
        identities_.set({});
        return;
    }
    const auto catalogue = AXIdentityCatalog::identities(hosts);
    std::map<WindowID, AXIdentityCatalog::AXItemIdentity> resolved;
    for (const MenuBarItem& item : degraded) {
        // An item without a match gets no entry, so the map can hold fewer windows than there are
        // degraded items.
        if (auto identity = AXIdentityCatalog::bestIdentity(item.currentBounds(reader_.bridging()), catalogue)) {
            resolved.insert_or_assign(item.windowID, std::move(*identity));
        }
    }
    log_.debug("enrichDegradedItemIdentities: " + std::to_string(degraded.size()) + " degraded item(s), " +
               std::to_string(resolved.size()) + " resolved via AX-frame correlation");
    identities_.set(std::move(resolved));
}

}  // namespace vell
