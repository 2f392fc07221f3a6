/*
 * Decides which live items may take part in a saved section order, and lists the names Control
 * Center runs under. The item test is a chain of early answers in which the order of the checks
 * settles the overlaps.
 */
#include "Vell/ItemManager/Layout/SectionOrderCandidates.h"

#include "Platform/Workspace/Workspace.h"
#include "Vell/ItemManager/Layout/TriggerMatching.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>

namespace vell {

bool isSystemItemOutsideControlCenter(const MenuBarItemTag& tag) {
    if (tag.namespace_ == MenuBarItemTag::Namespace::controlCenter()) return false;
    return MenuBarItemTag::controlCenterModuleTitles().contains(tag.title) || tag.title.starts_with("BentoBox");
}

bool isSectionOrderCandidate(const MenuBarItem& item, const std::set<std::string>& triggerIdentifiers,
                             const std::unordered_set<std::string>& baseIdentifiers,
                             const std::set<std::string>& itemIdentifiers) {
    // Comes first, so a trigger's hold keeps out even the visible control item accepted next.
    if (!triggerMatches(item.tag.tagIdentifier(), triggerIdentifiers, baseIdentifiers, itemIdentifiers).empty()) {
        return false;
    }
    // Must precede the general control item test, which would otherwise be free to turn this one
    // away.
    if (item.tag == MenuBarItemTag::visibleControlItem()) return true;
    if (isSystemItemOutsideControlCenter(item.tag)) return false;
    if (item.tag.isControlItem()) return false;
    return item.sourcePID.has_value();
}

std::set<std::string> controlCenterDisplayNames(Workspace& workspace) {
    std::set<std::string> names;
    for (const RunningApplication& application : workspace.runningApplications()) {
        // An empty name is skipped, so the set never holds an entry that would match a nameless
        // item.
        if (application.bundleIdentifier == SystemNamespaceNames::controlCenter && !application.localizedName.empty()) {
            names.insert(application.localizedName);
        }
    }
    return names;
}

}  // namespace vell
