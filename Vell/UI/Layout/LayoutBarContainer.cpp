/*
 * Keeps a bar's views in step with its section of the item cache and lays them out in a row from
 * the left. A layout change rebuilds the list from items, reusing the views already shown and
 * adding the badge where the source wants it. That path and the drag code both end in the
 * setArrangedViews overload that takes views, which swaps the list and runs the layout pass;
 * freezing holds off only the item path. shouldAnimateNextLayoutPass lasts one pass: callers clear
 * it beforehand and the pass sets it again.
 */
#include "Vell/UI/Layout/LayoutBarContainer.h"

#include "Platform/Screens/Screens.h"
#include "Vell/Foundation/ScreenGeometry.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutBarItemView.h"
#include "Vell/UI/Layout/LayoutBarNewItemsBadgeView.h"
#include "Vell/UI/Layout/LayoutBarViewMover.h"

#include <QEvent>

#include <algorithm>
#include <ranges>

namespace vell {

namespace {

bool holdsView(const std::vector<LayoutBarArrangedWidget*>& views, const LayoutBarArrangedWidget* view) {
    return std::ranges::find(views, view) != views.end();
}

}  // namespace

LayoutBarContainer::LayoutBarContainer(const LayoutBarItemSource& source, MenuBarSectionName section,
                                       LayoutBarViewMover& mover, QWidget* parent)
    : QWidget(parent), source_(source), section_(section), mover_(mover) {
    setAcceptDrops(false);
    setFixedSize(0, 0);
    // The callbacks capture this, so the subscriptions kept in observations_ must not outlive the
    // bar.
    observations_.push_back(source_.observeLayoutChanges([this] { rebuildFromItemCache(); }));
    observations_.push_back(source_.averageColorInfo().publisher().sink(
        [this](const std::optional<MenuBarAverageColorInfo>& info) {
            if (lastHandledColorInfo_ == info) return;
            lastHandledColorInfo_ = info;
            giveBadgeTheSampledColour();
        }));
    // The menu bar's colour is sampled anew for another arrangement of screens; the badge draws against it.
    observations_.push_back(
        source_.screens().parameterChanges().sink([this](ScreenParametersChange) { giveBadgeTheSampledColour(); }));
    rebuildFromItemCache();
}

// Qt tells every widget of a window that moved to another screen.
bool LayoutBarContainer::event(QEvent* event) {
    if (event->type() == QEvent::ScreenChangeInternal) updateLastScreenHasNotch();
    return QWidget::event(event);
}

// A bar moved between a screen with a notch and one without redraws its badge against the colour sampled now.
void LayoutBarContainer::updateLastScreenHasNotch() {
    const std::optional<Screen> screen = source_.menuBarScreen();
    // Having no menu bar screen counts as having no notch.
    const bool hasNotch = screen && ScreenGeometry::hasNotch(*screen);
    if (lastScreenHasNotch_ == hasNotch) return;
    lastScreenHasNotch_ = hasNotch;
    giveBadgeTheSampledColour();
}

void LayoutBarContainer::setCanSetArrangedViews(bool value) {
    // Only the change from frozen to live rebuilds, which catches up with the cache changes
    // ignored meanwhile; setting true on a live bar does nothing more.
    const bool unfreezes = value && !canSetArrangedViews_;
    canSetArrangedViews_ = value;
    if (unfreezes) rebuildFromItemCache();
}

std::vector<MenuBarItem> LayoutBarContainer::sectionItems() const { return source_.itemCache().items(section_); }

// Has no effect while the bar is frozen, as the item overload returns at once.
void LayoutBarContainer::rebuildFromItemCache() { setArrangedViews(std::optional(sectionItems())); }

std::optional<std::ptrdiff_t> LayoutBarContainer::indexOf(const LayoutBarArrangedWidget& view) const {
    const auto found = std::ranges::find(arrangedViews_, &view);
    if (found == arrangedViews_.end()) return std::nullopt;
    return found - arrangedViews_.begin();
}

LayoutBarArrangedWidget* LayoutBarContainer::reusableItemView(const MenuBarItem& item) const {
    // Searches only the views listed now, so a view that was dragged out is not found and its item
    // would get a new one.
    for (LayoutBarArrangedWidget* view : arrangedViews_) {
        auto* itemView = dynamic_cast<LayoutBarItemView*>(view);
        if (itemView && LayoutBarItemView::showsSameItem(itemView->item(), item)) return itemView;
    }
    return nullptr;
}

LayoutBarNewItemsBadgeView* LayoutBarContainer::badge() const {
    for (LayoutBarArrangedWidget* view : arrangedViews_) {
        if (auto* badgeView = dynamic_cast<LayoutBarNewItemsBadgeView*>(view)) return badgeView;
    }
    return nullptr;
}

std::optional<QRect> LayoutBarContainer::badgeFrame() const {
    if (const LayoutBarNewItemsBadgeView* badgeView = badge()) return badgeView->placedFrame;
    return std::nullopt;
}

void LayoutBarContainer::giveBadgeTheSampledColour() {
    // Without a badge there is nothing to colour; one made later gets the current colour in
    // setArrangedViews.
    if (LayoutBarNewItemsBadgeView* badgeView = badge()) {
        badgeView->averageColorInfo = source_.averageColorInfo().get();
        badgeView->update();
    }
}

void LayoutBarContainer::setArrangedViews(const std::optional<std::vector<MenuBarItem>>& items) {
    if (!canSetArrangedViews_) return;
    // No item list at all empties the bar, badge included, whereas an empty list may still show
    // the badge.
    if (!items) {
        setArrangedViews(std::vector<LayoutBarArrangedWidget*>{});
        return;
    }
    std::vector<std::string> identifiers;
    for (const MenuBarItem& item : *items) identifiers.push_back(item.tag.tagIdentifier());
    const std::optional<std::size_t> badgeIndex = source_.newItemsInsertionIndex(section_, identifiers);
    std::vector<LayoutBarArrangedWidget*> views;
    for (const MenuBarItem& item : *items) {
        LayoutBarArrangedWidget* reused = reusableItemView(item);
        // A new view has no parent until placeView adopts it. The early return below cannot strand
        // one, because a list with a new pointer never equals the current list.
        views.push_back(reused ? reused : new LayoutBarItemView(source_, item));
    }
    LayoutBarNewItemsBadgeView* const shownBadge = badge();
    // Noted while arrangedViews_ still holds the old order, to tell below whether the badge moved.
    const std::optional<std::ptrdiff_t> badgeWasAt = shownBadge ? indexOf(*shownBadge) : std::nullopt;
    std::optional<std::ptrdiff_t> badgeGoesTo;
    if (badgeIndex) {
        LayoutBarNewItemsBadgeView* badgeView = shownBadge ? shownBadge : new LayoutBarNewItemsBadgeView;
        badgeView->averageColorInfo = source_.averageColorInfo().get();
        badgeView->update();
        // An index past the items is cut to the end: 7 among three items becomes 3, behind the
        // last.
        badgeGoesTo = static_cast<std::ptrdiff_t>(std::min(*badgeIndex, items->size()));
        views.insert(views.begin() + *badgeGoesTo, badgeView);
    }
    if (views == arrangedViews_) {
        // The same views in the same order need no layout pass, so the flag is set here as a pass
        // would have set it; otherwise a cleared flag would make some later change jump.
        shouldAnimateNextLayoutPass = true;
        return;
    }
    setArrangedViews(std::move(views));
    // Called after the layout pass, so badgeFrame() already gives the new place. A badge shown for
    // the first time counts as moved, since it had no index before.
    if (badgeGoesTo && badgeGoesTo != badgeWasAt && onBadgePlaced) onBadgePlaced();
}

void LayoutBarContainer::setArrangedViews(std::vector<LayoutBarArrangedWidget*> views) {
    // The list is swapped before the layout pass, which compares the old views with the new ones
    // to find those that left.
    std::vector<LayoutBarArrangedWidget*> old = std::exchange(arrangedViews_, std::move(views));
    layoutArrangedViews(old);
}

// Only a view whose place changes slides: one already there, or on its way there, is left as it is.
void LayoutBarContainer::placeView(LayoutBarArrangedWidget& view, QPoint origin) {
    const QRect placed(origin, view.size());
    if (view.parentWidget() == this) {
        if (!shouldAnimateNextLayoutPass) {
            mover_.place(view, origin);
        } else if (view.placedFrame.topLeft() != origin) {
            mover_.slide(view, origin);
        }
        view.placedFrame = placed;
        return;
    }
    // Qt hides a widget that gets a new parent, hence the show() at the end, after the view has
    // been put in place, so that it first appears there.
    view.setParent(this);
    view.hasContainer = true;
    mover_.place(view, origin);
    view.placedFrame = placed;
    view.show();
}

void LayoutBarContainer::layoutArrangedViews(const std::optional<std::vector<LayoutBarArrangedWidget*>>& oldViews) {
    for (LayoutBarArrangedWidget* view : oldViews.value_or(arrangedViews_)) {
        // A view that another bar has adopted by now has a different parent and is left alone;
        // detaching it here would tear it out of that bar.
        if (holdsView(arrangedViews_, view) || view->parentWidget() != this) continue;
        view->hasContainer = false;
        view->hide();
        view->setParent(nullptr);
        // A dragged view lives on outside the bars until its drag ends; any other view is no longer shown.
        if (!view->isDraggingPlaceholder()) view->deleteLater();
    }
    int height = 0;
    for (const LayoutBarArrangedWidget* view : arrangedViews_) height = std::max(height, view->height());
    int x = 0;
    for (LayoutBarArrangedWidget* view : arrangedViews_) {
        // Centres each view on the tallest: with a height of 30, a view 22 high sits at 15 - 11 =
        // 4.
        placeView(*view, QPoint(x, height / 2 - view->height() / 2));
        x += view->width();
    }
    // The bar is exactly as large as its row, and 0 by 0 when empty.
    setFixedSize(x, height);
    shouldAnimateNextLayoutPass = true;
}

void LayoutBarContainer::insertArrangedView(LayoutBarArrangedWidget& view, LayoutBarContainer* from,
                                            std::ptrdiff_t index) {
    if (from && from != this) from->removeArrangedView(view);
    shouldAnimateNextLayoutPass = false;
    std::vector<LayoutBarArrangedWidget*> views = arrangedViews_;
    // Removed before the index is applied, so the view is never listed twice and the index counts
    // the others only: B put at 2 in A, B, C gives A, C, B.
    std::erase(views, &view);
    const auto clamped = std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(views.size()));
    views.insert(views.begin() + clamped, &view);
    setArrangedViews(std::move(views));
}

void LayoutBarContainer::removeArrangedView(LayoutBarArrangedWidget& view) {
    const auto found = std::ranges::find(arrangedViews_, &view);
    // Returns before touching the flag, so removing a view that is not here leaves the next layout
    // pass animated.
    if (found == arrangedViews_.end()) return;
    shouldAnimateNextLayoutPass = false;
    std::vector<LayoutBarArrangedWidget*> views = arrangedViews_;
    // The iterator belongs to arrangedViews_, so its offset is what carries over to the copy.
    views.erase(views.begin() + (found - arrangedViews_.begin()));
    setArrangedViews(std::move(views));
}

}  // namespace vell
