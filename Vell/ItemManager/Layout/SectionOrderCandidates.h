#pragma once

#include <set>
#include <string>
#include <unordered_set>

namespace vell {

struct MenuBarItem;
struct MenuBarItemTag;
class Workspace;

// Whether an item takes part in the saved order of its section: not while a trigger controls it (by
// identifier, or as the one managed item of a base form exactly one trigger identifier shares); always the
// visible control item; never a Control Center module title or "BentoBox" outside Control Center, nor a
// control item; any other item once its source process is known. The caller computes the three sets once
// per build of the order.
bool isSectionOrderCandidate(const MenuBarItem& item, const std::set<std::string>& triggerIdentifiers,
                             const std::unordered_set<std::string>& baseIdentifiers,
                             const std::set<std::string>& itemIdentifiers);
// A Control Center module title, or one beginning with "BentoBox", under another owner than Control Center: a
// system item that no layout arranges.
bool isSystemItemOutsideControlCenter(const MenuBarItemTag& tag);
// The names the running Control Center processes are shown under.
std::set<std::string> controlCenterDisplayNames(Workspace& workspace);

}  // namespace vell
