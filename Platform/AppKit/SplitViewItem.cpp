/*
 * Lets one policy, shared by all items, override each item's own flag on whether it may collapse.
 */
#include "Platform/AppKit/SplitViewItem.h"

namespace vell {

namespace {

// Built at first use, so the order of static initialisation does not matter.
SplitViewItem::CollapsePolicy& installedCollapsePolicy() {
    static SplitViewItem::CollapsePolicy policy;
    return policy;
}

}  // namespace

SplitViewItem::SplitViewItem(QWidget* view, Behavior behavior)
    : view_(view), behavior_(behavior), canCollapse_(behavior == Behavior::sidebar) {}

bool SplitViewItem::canCollapse() const {
    const auto& policy = installedCollapsePolicy();
    return policy ? policy(*this) : platformCanCollapse();
}

SplitViewItem::CollapsePolicy SplitViewItem::exchangeCollapsePolicy(CollapsePolicy policy) {
    std::swap(installedCollapsePolicy(), policy);
    return policy;
}

}  // namespace vell
