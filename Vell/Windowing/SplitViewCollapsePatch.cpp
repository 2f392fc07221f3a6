/*
 * Puts swizzledCanCollapse in the place of the split-view items' own answer, once per process, and
 * tells the settings window by its top-level widget's object name.
 */
#include "Vell/Windowing/SplitViewCollapsePatch.h"

#include <mutex>

namespace vell {

void installSplitViewCollapsePatch() {
    static std::once_flag installed;
    std::call_once(installed, [] { SplitViewItem::exchangeCollapsePolicy(swizzledCanCollapse); });
}

bool swizzledCanCollapse(const SplitViewItem& item) {
    const QWidget* view = item.view();
    if (view && view->window()->objectName() == kSettingsWindowIdentifier) return false;
    return item.platformCanCollapse();
}

}  // namespace vell
