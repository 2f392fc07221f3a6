#include "Vell/UI/LayoutBarScrollView.h"

#include "Vell/UI/LayoutBarPaddingView.h"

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
}

}  // namespace vell
