#pragma once

#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <QScrollArea>

#include <memory>

namespace vell {

class LayoutBarItemSource;
class LayoutBarPaddingView;
class LayoutBarViewMover;
class TransientScrollIndicator;

// One section's bar as it scrolls: sideways only, its scroller shown only while the person scrolls a bar wider than
// the view, with no background. The padding view is as high as the visible area and at least as wide, its
// trailing edge at the visible area's, so a short bar sits at the right end; a wide one shows its right end
// whenever its width changes, as the menu bar's items grow to the left. The bar that holds the new-items badge
// shows the badge wherever the cache puts it, so that the person always finds where new items go. What it is made
// with must outlive it. Main thread only.
class LayoutBarScrollView final : public QScrollArea {
public:
    LayoutBarScrollView(const LayoutBarItemSource& source, MenuBarSectionName section, LayoutBarViewMover& mover,
                        QWidget* parent = nullptr);
    ~LayoutBarScrollView() override;

    LayoutBarPaddingView& paddingView() const { return *paddingView_; }

private:
    void showRightEnd();
    // Scrolls no further than it takes to show the whole badge.
    void showBadge();

    LayoutBarPaddingView* paddingView_;
    std::unique_ptr<TransientScrollIndicator> scroller_;
};

}  // namespace vell
