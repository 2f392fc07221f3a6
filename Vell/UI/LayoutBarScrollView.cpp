/*
 * Wraps one section's padding view in a sideways scroll area that fills the visible space and
 * jumps to the right end whenever the scroll range changes.
 */
#include "Vell/UI/LayoutBarScrollView.h"

#include "Vell/UI/LayoutBarPaddingView.h"
#include "Vell/UI/TransientScrollIndicator.h"

#include <QScrollBar>

namespace vell {

LayoutBarScrollView::LayoutBarScrollView(const LayoutBarItemSource& source, MenuBarSectionName section,
                                         LayoutBarViewMover& mover, QWidget* parent)
    : QScrollArea(parent), paddingView_(new LayoutBarPaddingView(source, section, mover)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // Stretches the padding view to the visible area; it scrolls only when its minimum width is
    // larger.
    setWidgetResizable(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setWidget(paddingView_);
    // The scroll area paints its widget's background unless told otherwise; the menu bar's colours show through.
    paddingView_->setAutoFillBackground(false);
    QScrollBar* scroller = horizontalScrollBar();
    // A bar of 500 in a view of 300 has a range of 0 to 200 and is set to 200, showing its right
    // end.
    connect(scroller, &QScrollBar::rangeChanged, scroller, [scroller](int, int maximum) { scroller->setValue(maximum); });
    scroller_ = std::make_unique<TransientScrollIndicator>(*scroller);
}

LayoutBarScrollView::~LayoutBarScrollView() = default;

}  // namespace vell
