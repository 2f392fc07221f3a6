/*
 * Builds a rounded bar from an item container, which is handed the scroll view, and a border
 * stacked above it. The constructor creates the children and fixes the height; each resize then
 * fits both to the bar and cuts its mask anew. Border and mask use the same shape function, so
 * their corners share one radius.
 */
#include "Vell/UI/Layout/LayoutBar.h"

#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Layout/LayoutBarItemSource.h"
#include "Vell/UI/Layout/LayoutBarScrollView.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace vell {

namespace {

QPainterPath layoutBarShape(const QRectF& bounds) {
    QPainterPath shape;
    shape.addRoundedRect(bounds, LayoutBar::kCornerRadius, LayoutBar::kCornerRadius);
    return shape;
}

// Drawn over the content and letting every click through to it.
class LayoutBarBorder final : public QWidget {
public:
    explicit LayoutBarBorder(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(labelColors::quaternary, 1));
        // The pen is centred on the path, so half a point of inset keeps the whole line inside: at
        // height 48 the path runs from 0.5 to 47.5 and the line covers 0 to 48.
        painter.drawPath(layoutBarShape(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5)));
    }
};

}  // namespace

// scrollView_ must stay declared before itemContainer_, whose initialiser uses it.
LayoutBar::LayoutBar(const LayoutBarItemSource& source, MenuBarSectionName section,
                     MenuBarItemContainer::Dependencies containerDependencies, LayoutBarViewMover& mover,
                     QWidget* parent)
    : QWidget(parent), section_(section), scrollView_(new LayoutBarScrollView(source, section, mover)),
      itemContainer_(new MenuBarItemContainer(containerDependencies,
                                              ColorInfoAccessor::automatic(source.averageColorInfo()), std::nullopt,
                                              scrollView_, this)),
      border_(new LayoutBarBorder(this)) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    border_->raise();
}

void LayoutBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    itemContainer_->setGeometry(rect());
    border_->setGeometry(rect());
    setMask(QRegion(layoutBarShape(QRectF(rect())).toFillPolygon().toPolygon()));
}

}  // namespace vell
