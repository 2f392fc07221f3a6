#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/Items/MenuBarItem.h"
#include "Vell/UI/Layout/LayoutBarArrangedWidget.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace vell {

class LayoutBarItemSource;
class LayoutBarNewItemsBadgeView;
class LayoutBarViewMover;

// The row of one section's layout bar: one item view per item of the section in menu-bar order and the new-items
// badge where new items go, kept in step with the item cache and the placement, edge to edge and as large as they
// are. Frozen while a drag concerns it: rebuilds are then dropped, not queued, and unfreezing rebuilds once from
// the cache as it is then. During a drag over it the views make room live around the dragged one. What it is made
// with must outlive it. Main thread only.
class LayoutBarContainer : public QWidget {
public:
    // `dropped` is an update at the release: the drop lands where the person let go, beside a view still sliding
    // as well, since no later update comes to put it there.
    enum class DragPhase { entered, exited, updated, ended, dropped };

    LayoutBarContainer(const LayoutBarItemSource& source, MenuBarSectionName section, LayoutBarViewMover& mover,
                       QWidget* parent = nullptr);

    MenuBarSectionName section() const { return section_; }

    // Whether the next layout pass slides views already in place; every pass sets it again.
    bool shouldAnimateNextLayoutPass = false;

    bool canSetArrangedViews() const { return canSetArrangedViews_; }
    // Freezes, or unfreezes with a rebuild from the cache.
    void setCanSetArrangedViews(bool value);

    const std::vector<LayoutBarArrangedWidget*>& arrangedViews() const { return arrangedViews_; }
    // Where the last layout pass put the new-items badge; none without it.
    std::optional<QRect> badgeFrame() const;
    // Told after a rebuild from the cache has put the badge at another place in this bar, or brought it here.
    std::function<void()> onBadgePlaced;
    // Every assignment runs a layout pass.
    void setArrangedViews(std::vector<LayoutBarArrangedWidget*> views);
    std::optional<std::ptrdiff_t> indexOf(const LayoutBarArrangedWidget& view) const;

    // Nothing while frozen; none clears the bar.
    void setArrangedViews(const std::optional<std::vector<MenuBarItem>>& items);
    void rebuildFromItemCache();
    // Only places the current views when given no previous ones.
    void layoutArrangedViews(const std::optional<std::vector<LayoutBarArrangedWidget*>>& oldViews = std::nullopt);
    // Takes the view out of `from` when that is another bar, then puts it at `index`, clamped, without sliding.
    void insertArrangedView(LayoutBarArrangedWidget& view, LayoutBarContainer* from, std::ptrdiff_t index);
    void removeArrangedView(LayoutBarArrangedWidget& view);

    // `source` is the drag's source when that is an arranged view, else null; `location` in this bar's
    // coordinates. The operation to offer.
    Qt::DropAction updateArrangedViewsForDrag(LayoutBarArrangedWidget* source, QPoint location, DragPhase phase);
    LayoutBarArrangedWidget* closestArrangedView(int x, bool excludingBadge) const;
    static std::ptrdiff_t insertionIndex(const std::vector<LayoutBarArrangedWidget*>& views, bool isItemDrag, int x);

    // Whether the active menu bar's screen had a notch when this bar's window last changed screens; none before.
    std::optional<bool> lastScreenHasNotch() const { return lastScreenHasNotch_; }

protected:
    bool event(QEvent* event) override;

private:
    std::vector<MenuBarItem> sectionItems() const;
    LayoutBarArrangedWidget* reusableItemView(const MenuBarItem& item) const;
    LayoutBarNewItemsBadgeView* badge() const;
    void giveBadgeTheSampledColour();
    void updateLastScreenHasNotch();
    void placeView(LayoutBarArrangedWidget& view, QPoint origin);
    void updateForDragOver(LayoutBarArrangedWidget& source, int x, bool evenBesideASlide);
    void takeFromOldContainer(LayoutBarArrangedWidget& source);

    const LayoutBarItemSource& source_;
    const MenuBarSectionName section_;
    LayoutBarViewMover& mover_;
    bool canSetArrangedViews_ = true;
    std::vector<LayoutBarArrangedWidget*> arrangedViews_;
    std::optional<std::optional<MenuBarAverageColorInfo>> lastHandledColorInfo_;
    std::optional<bool> lastScreenHasNotch_;
    std::vector<Subscription> observations_;
};

}  // namespace vell
