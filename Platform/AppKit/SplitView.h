#pragma once

#include "Platform/AppKit/SplitViewItem.h"

#include <QSplitter>

#include <memory>
#include <vector>

namespace vell {

// Panes side by side with draggable dividers: the stand-in for a split view and its controller. An item is
// collapsed (shrunk to nothing), by a drag of its divider or by setCollapsed, only while its canCollapse
// answers true; the item is asked at each attempt, since the answer may depend on the window it is in.
class SplitView : public QSplitter {
public:
    explicit SplitView(QWidget* parent = nullptr);
    ~SplitView() override;

    // Adds a pane for `view`, which the split view takes as its child, after the existing ones.
    SplitViewItem& addItem(QWidget* view, SplitViewItem::Behavior behavior = SplitViewItem::Behavior::standard);

    std::size_t itemCount() const { return panes_.size(); }
    SplitViewItem& item(std::size_t index) const { return *panes_.at(index).item; }

    // Collapses or expands `item`; a collapse that its canCollapse refuses leaves it as it is. An expanded item
    // gets back the size it had. Answers whether the item is collapsed afterwards.
    bool setCollapsed(SplitViewItem& item, bool collapsed);
    bool isCollapsed(const SplitViewItem& item) const;

    // Asks every item whether it may collapse, so that a divider drag about to start honours the answers.
    void askItemsWhetherTheyMayCollapse();

protected:
    QSplitterHandle* createHandle() override;

private:
    struct Pane {
        std::unique_ptr<SplitViewItem> item;
        int sizeBeforeCollapse = 0;
    };

    int indexOf(const SplitViewItem& item) const;
    // The pane that takes the space of the one at `index` when it collapses, and gives it back.
    int neighbourOf(int index) const { return index + 1 < count() ? index + 1 : index - 1; }
    int preferredSize(const SplitViewItem& item) const;

    std::vector<Pane> panes_;
};

}  // namespace vell
