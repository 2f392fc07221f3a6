/*
 * Keeps a SplitViewItem beside each splitter pane and lets it decide about collapsing. The
 * position in panes_ is also the splitter's index, so both must grow together, as addItem does.
 * Drags and setCollapsed both work by switching the splitter's own collapsible flag after asking
 * the item.
 */
#include "Platform/AppKit/SplitView.h"

#include <QMouseEvent>
#include <QSplitterHandle>

#include <algorithm>
#include <stdexcept>

namespace vell {

namespace {

// A divider that asks the items whether they may collapse when a drag begins.
class SplitViewHandle final : public QSplitterHandle {
public:
    SplitViewHandle(Qt::Orientation orientation, SplitView* splitView)
        : QSplitterHandle(orientation, splitView), splitView_(splitView) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        splitView_->askItemsWhetherTheyMayCollapse();
        // The base class starts the drag, so the flags must be current by then.
        QSplitterHandle::mousePressEvent(event);
    }

private:
    SplitView* splitView_;
};

}  // namespace

// No pane collapses until its item, asked at an attempt, says it may.
SplitView::SplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) { setChildrenCollapsible(false); }

SplitView::~SplitView() = default;

SplitViewItem& SplitView::addItem(QWidget* view, SplitViewItem::Behavior behavior) {
    // Items live on the heap, so the returned reference survives growth of the vector.
    panes_.push_back({std::make_unique<SplitViewItem>(view, behavior)});
    addWidget(view);
    return *panes_.back().item;
}

bool SplitView::setCollapsed(SplitViewItem& item, bool collapsed) {
    const int index = indexOf(item);
    // A lone pane has no neighbour to trade space with.
    if (collapsed == isCollapsed(item) || count() < 2) return isCollapsed(item);
    if (collapsed && !item.canCollapse()) return false;

    QList<int> sizes = this->sizes();
    const int neighbour = neighbourOf(index);
    if (collapsed) {
        panes_[index].sizeBeforeCollapse = sizes[index];
        sizes[neighbour] += sizes[index];
        sizes[index] = 0;
    } else {
        // The neighbour cannot give more than it has: with 150 left and 200 remembered, the pane
        // gets 150.
        const int restored = std::min(sizes[neighbour], panes_[index].sizeBeforeCollapse > 0
                                                            ? panes_[index].sizeBeforeCollapse
                                                            : preferredSize(item));
        sizes[neighbour] -= restored;
        sizes[index] = restored;
    }
    // Must precede setSizes, which would hold a non-collapsible pane at its minimum size instead
    // of zero.
    setCollapsible(index, collapsed);
    setSizes(sizes);
    return isCollapsed(item);
}

bool SplitView::isCollapsed(const SplitViewItem& item) const { return sizes().at(indexOf(item)) == 0; }

void SplitView::askItemsWhetherTheyMayCollapse() {
    for (int index = 0; index < count(); ++index) setCollapsible(index, panes_[index].item->canCollapse());
}

QSplitterHandle* SplitView::createHandle() { return new SplitViewHandle(orientation(), this); }

int SplitView::indexOf(const SplitViewItem& item) const {
    const auto found =
        std::find_if(panes_.begin(), panes_.end(), [&](const Pane& pane) { return pane.item.get() == &item; });
    if (found == panes_.end()) throw std::invalid_argument("the item is not one of this split view's");
    return static_cast<int>(found - panes_.begin());
}

int SplitView::preferredSize(const SplitViewItem& item) const {
    const QSize hint = item.view() ? item.view()->sizeHint() : QSize();
    // An invalid hint is -1 on each side and counts as zero.
    return std::max(orientation() == Qt::Horizontal ? hint.width() : hint.height(), 0);
}

}  // namespace vell
