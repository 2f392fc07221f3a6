#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace vell {

// One pane of a SplitView and the view that fills it: the stand-in for a split-view item with its view
// controller.
class SplitViewItem {
public:
    // A sidebar may be collapsed unless told otherwise; a standard pane may not.
    enum class Behavior { standard, sidebar };

    using CollapsePolicy = std::function<bool(const SplitViewItem&)>;

    SplitViewItem(QWidget* view, Behavior behavior);

    // The pane's view; null once it has been destroyed.
    QWidget* view() const { return view_; }
    Behavior behavior() const { return behavior_; }

    // Whether the item may be collapsed now: the collapse policy's answer while one is installed, otherwise the
    // platform's own.
    bool canCollapse() const;
    // The platform's own answer: what the item was set to, else what its behaviour allows.
    bool platformCanCollapse() const { return canCollapse_; }
    void setCanCollapse(bool canCollapse) { canCollapse_ = canCollapse; }

    // Puts `policy` in place of how every item answers canCollapse and answers the policy it replaced (empty
    // while items answer as the platform does). This is the hook where Objective-C would exchange the class's
    // method implementations: an application adjusts the platform's answer once, at start-up, and reaches the
    // original through platformCanCollapse. Main thread only.
    static CollapsePolicy exchangeCollapsePolicy(CollapsePolicy policy);

private:
    QPointer<QWidget> view_;
    Behavior behavior_;
    bool canCollapse_;
};

}  // namespace vell
