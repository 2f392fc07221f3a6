#pragma once

#include "Vell/MenuBar/MenuBarSectionName.h"

#include <QScrollArea>

namespace vell {

class LayoutBarItemSource;
class LayoutBarPaddingView;
class LayoutBarViewMover;

// One section's bar as it scrolls: sideways only, its scroller shown only when the bar is wider than the view, with
// no background. The padding view is as high as the visible area and at least as wide, its trailing edge at the
// visible area's, so a short bar sits at the right end. What it is made with must outlive it. Main thread only.
class LayoutBarScrollView final : public QScrollArea {
public:
    LayoutBarScrollView(const LayoutBarItemSource& source, MenuBarSectionName section, LayoutBarViewMover& mover,
                        QWidget* parent = nullptr);

    LayoutBarPaddingView& paddingView() const { return *paddingView_; }

private:
    LayoutBarPaddingView* paddingView_;
};

}  // namespace vell
