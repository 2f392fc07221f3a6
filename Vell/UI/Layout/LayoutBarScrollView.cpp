#include "Vell/UI/Layout/LayoutBarScrollView.h"

#include "Vell/UI/Kit/TransientScrollIndicator.h"
#include "Vell/UI/Layout/LayoutBarPaddingView.h"

#include <QScrollBar>

#include <cmath>

namespace vell {

LayoutBarScrollView::LayoutBarScrollView(const LayoutBarItemSource& source, MenuBarSectionName section,
                                         LayoutBarViewMover& mover, QWidget* parent)
    : QScrollArea(parent), paddingView_(new LayoutBarPaddingView(source, section, mover)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidgetResizable(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWidget(paddingView_);
    // The scroll area paints its widget's background unless told otherwise; the menu bar's colours show through.
    paddingView_->setAutoFillBackground(false);
    QScrollBar* scroller = horizontalScrollBar();
    connect(scroller, &QScrollBar::rangeChanged, this, [this] { showRightEnd(); });
    scroller_ = std::make_unique<TransientScrollIndicator>(*scroller);
    paddingView_->container().onBadgePlaced = [this] { showBadge(); };
}

// While a drag or a move holds the bar, the badge is left where the drag put it, and the view with it.
void LayoutBarScrollView::showRightEnd() {
    horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
    if (paddingView_->container().canSetArrangedViews()) showBadge();
}

void LayoutBarScrollView::showBadge() {
    const LayoutBarContainer& container = paddingView_->container();
    const std::optional<QRect> badge = container.badgeFrame();
    if (!badge) return;
    const QRect inBar = badge->translated(container.pos());
    ensureVisible(inBar.center().x(), inBar.center().y(),
                  inBar.width() / 2 + static_cast<int>(std::ceil(LayoutBarPaddingView::kMargin)), 0);
}

LayoutBarScrollView::~LayoutBarScrollView() = default;

}  // namespace vell
