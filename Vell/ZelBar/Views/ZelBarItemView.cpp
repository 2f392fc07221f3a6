/*
 * Paints one bar item and drives the animation of its hover highlight. The click view over the
 * widget reports the pointer through a hook; the report goes to the model with the current time,
 * and a timer then asks for repaints until the model says the fade has ended. Painting asks the
 * model again for the highlight and its opacity, so the timer is the only fade state kept here.
 * The display name lives in the model as well, and the click view and the accessible name are
 * filled from it after each change.
 */
#include "Vell/ZelBar/Views/ZelBarItemView.h"

#include "Platform/AppKit/QtColor.h"
#include "Platform/AppKit/QtImage.h"
#include "Platform/AppKit/SystemSymbolImage.h"
#include "Platform/Concurrency/Clock.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace vell {

namespace {

// Frames of the highlight's fade, about sixty a second.
constexpr int kItemFadeFrameMs = 16;

// What accessibility reads of an item: its name and its two click actions.
class ZelBarItemAccessible : public QAccessibleWidget {
public:
    explicit ZelBarItemAccessible(ZelBarItemView* view) : QAccessibleWidget(view, QAccessible::Button), view_(view) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return QString::fromStdString(view_->model().displayName());
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override {
        QStringList names;
        // A string view need not end in a null character, so the length is passed along with the
        // pointer.
        for (const std::string_view name : ZelBarItemViewModel::kAccessibilityActions) {
            names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        }
        return names;
    }
    // The model's answer is dropped: a name it does not offer, or an action with no operation set,
    // simply does nothing.
    void doAction(const QString& name) override { view_->model().performAccessibilityAction(name.toStdString()); }

private:
    ZelBarItemView* view_;
};

// Qt asks the factory about objects of other classes too; null leaves those to the other
// factories. Qt takes ownership of the interface returned here.
QAccessibleInterface* zelBarItemAccessible(const QString&, QObject* object) {
    auto* view = dynamic_cast<ZelBarItemView*>(object);
    return view ? new ZelBarItemAccessible(view) : nullptr;
}

void installItemAccessibilityOnce() {
    // The initialiser of a static local runs once for the process, so the factory is installed
    // with the first item and not again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(zelBarItemAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace

// The bitmap is read from model_, since the parameter has already been moved from; this relies on
// model_ being declared before bitmapImage_. The click view is a child widget, which Qt deletes
// with its parent.
ZelBarItemView::ZelBarItemView(ZelBarItemViewModel model, Screens& screens, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      bitmapImage_(model_.picture().bitmap ? qImageOf(*model_.picture().bitmap) : QImage()),
      clickView_(new ZelBarItemClickView({}, screens, this)) {
    installItemAccessibilityOnce();
    const Size frame = model_.frameSize();
    // Widget sizes are whole numbers, so the frame is rounded up to keep the picture's edge
    // inside: 22.5 by 24 becomes 23 by 24.
    setFixedSize(static_cast<int>(std::ceil(frame.width)), static_cast<int>(std::ceil(frame.height)));
    clickView_->setGeometry(rect());
    // The click view was constructed with empty hooks; this gives it the real ones, which call
    // back into this view.
    clickView_->refresh(clickHooks(), model_.displayName());
    setAccessibleName(QString::fromStdString(model_.displayName()));
    fadeFrames_.setInterval(kItemFadeFrameMs);
    QObject::connect(&fadeFrames_, &QTimer::timeout, this, [this] { followFade(); });
}

void ZelBarItemView::setDisplayName(std::string name) {
    model_.setDisplayName(std::move(name));
    clickView_->refresh(clickHooks(), model_.displayName());
    setAccessibleName(QString::fromStdString(model_.displayName()));
}

ZelBarItemClickView::Hooks ZelBarItemView::clickHooks() {
    return {model_.tooltipDelay(), model_.actions().leftClick, model_.actions().rightClick,
            [this](bool hovered) { setHovered(hovered); }};
}

void ZelBarItemView::setHovered(bool hovered) {
    // The model must learn of the change first, because followFade() asks it whether a fade is
    // running.
    model_.setHovered(hovered, ContinuousClock::now());
    followFade();
}

void ZelBarItemView::followFade() {
    if (model_.isHighlightFading(ContinuousClock::now())) {
        // Starting a running QTimer would begin its interval again, so hover changes in quick
        // succession could hold back the next frame.
        if (!fadeFrames_.isActive()) fadeFrames_.start();
    } else {
        fadeFrames_.stop();
    }
    // The repaint is also needed when the fade has just ended: it draws the final opacity, without
    // which the highlight would stay at its last intermediate step.
    update();
}

void ZelBarItemView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const Size frame = model_.frameSize();
    const ZelBarItemViewModel::Highlight highlight = model_.highlight();
    const double opacity = model_.highlightOpacity(ContinuousClock::now());
    if (opacity > 0) {
        const Rect& area = highlight.rect;
        const VellBarBorderShape shape{.cornerRadius = highlight.cornerRadius, .cornerStyle = highlight.cornerStyle};
        QColor fill = highlight.isBlack ? Qt::black : Qt::white;
        // The fade is carried by the fill's alpha alone; the painter's own opacity is untouched,
        // so the picture drawn afterwards is not dimmed.
        fill.setAlphaF(static_cast<float>(opacity));
        painter.fillPath(shape.path(QRectF(area.minX(), area.minY(), area.width(), area.height())), fill);
    }
    // A symbol is drawn at the size it is shown, in the bar's foreground colour.
    const std::optional<std::string>& symbol = model_.picture().symbolName;
    // A bitmap wins over a symbol, and with neither the image is null and nothing is drawn. The
    // symbol is requested in device pixels: a 22 point frame at a pixel ratio of 2 asks for 44,
    // which is then drawn into the 22 point frame.
    const QImage image = !bitmapImage_.isNull() || !symbol
                             ? bitmapImage_
                             : systemSymbolImage(*symbol, static_cast<int>(std::ceil(frame.height * devicePixelRatioF())),
                                                 palette().color(QPalette::WindowText));
    if (!image.isNull()) painter.drawImage(QRectF(0, 0, frame.width, frame.height), image);
}

}  // namespace vell
