#include "Vell/UI/Kit/CustomTooltipPanel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Concurrency/RunLoop.h"
#include "Platform/Concurrency/Sleep.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Screens/ScreenCoordinates.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LabelSize.h"
#include "Vell/UI/Kit/WindowPalette.h"
#include "Vell/Windowing/WidgetWindowTraits.h"

#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vell {

namespace {

constexpr qreal kGlassRadius = 4;

// The capsule's glass in the kit's tooltip glass of the window's appearance, painted rather than styled, so that the
// label on it keeps following the window's palette.
class TooltipGlass final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(labelColors::inAppearance(labelColors::tooltipGlass, isDarkPalette(palette())));
        painter.drawRoundedRect(rect(), kGlassRadius, kGlassRadius);
    }
};

// Of the screens whose frame holds the anchor, the one whose frame is the preferred screen's, else the first.
std::optional<Screen> screenHolding(const std::vector<Screen>& screens, Point anchor,
                                    const std::optional<Screen>& preferred) {
    std::optional<Screen> first;
    for (const Screen& screen : screens) {
        if (!screen.frame.contains(anchor)) continue;
        if (preferred && screen.frame == preferred->frame) return screen;
        if (!first) first = screen;
    }
    return first;
}

// Centred on the anchor with its top edge 18 points below it (AppKit's y grows upwards), then moved inside the
// visible frame. A panel wider or taller than the room keeps to the left or bottom edge.
Point originBelow(Point anchor, Size size, const Rect& visibleFrame) {
    const double margin = CustomTooltipPanel::kScreenMargin;
    const double x = std::min(anchor.x - size.width / 2, visibleFrame.maxX() - size.width - margin);
    const double y = std::min(anchor.y - size.height - CustomTooltipPanel::kGapBelowAnchor,
                              visibleFrame.maxY() - size.height - margin);
    return {std::max(x, visibleFrame.minX() + margin), std::max(y, visibleFrame.minY() + margin)};
}

// Once a screen holds the frame there is a first screen, the primary one.
QRect qtGeometry(const Rect& frame, const std::vector<Screen>& screens) {
    const Rect bounds = appKitToWindowServer(frame, screens.front().frame.height());
    return {static_cast<int>(std::lround(bounds.minX())), static_cast<int>(std::lround(bounds.minY())),
            static_cast<int>(std::lround(bounds.width())), static_cast<int>(std::lround(bounds.height()))};
}

}  // namespace

CustomTooltipPanel::CustomTooltipPanel() : CustomTooltipPanel(intrinsicLabelSize) {}

CustomTooltipPanel::CustomTooltipPanel(TextMeasure measure) : measure_(std::move(measure)) {}

CustomTooltipPanel::~CustomTooltipPanel() = default;

CustomTooltipPanel& CustomTooltipPanel::shared() { return PlatformBinding::scoped<CustomTooltipPanel>(); }

void CustomTooltipPanel::followAppearance(Host& host) {
    host_ = &host;
    if (window_) vell::followAppearance(*window_, host);
}

// A clear, shadowed window holding a capsule of corner radius 4, the label inset 6 and 2 points inside it. A tooltip
// window lets the mouse through and leaves the active application active (WidgetWindowTraits.h).
void CustomTooltipPanel::makeWindow() {
    window_ = std::make_unique<QWidget>(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    window_->setObjectName("CustomTooltipPanel");
    window_->setAttribute(Qt::WA_TranslucentBackground);
    window_->setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowLevel(*window_, kLevel);
    if (host_) vell::followAppearance(*window_, *host_);
    auto* container = new QVBoxLayout(window_.get());
    container->setContentsMargins(0, 0, 0, 0);
    auto* glass = new TooltipGlass(window_.get());
    glass->setObjectName("glassView");
    container->addWidget(glass);
    auto* holder = new QVBoxLayout(glass);
    holder->setContentsMargins(static_cast<int>(kPadding.width / 2), static_cast<int>(kPadding.height / 2),
                               static_cast<int>(kPadding.width / 2), static_cast<int>(kPadding.height / 2));
    label_ = new QLabel(glass);
    label_->setFont(QToolTip::font());
    label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    holder->addWidget(label_);
}

bool CustomTooltipPanel::isShown() const { return window_ && window_->isVisible(); }

void CustomTooltipPanel::show(const std::string& text, Point anchor, const std::vector<Screen>& screens,
                              const std::optional<Screen>& screen, std::optional<std::string> owner) {
    requireMainActor();
    text_ = text;
    const Size textSize = measure_(text);
    const Size size{textSize.width + kPadding.width, textSize.height + kPadding.height};
    const std::optional<Screen> home = screenHolding(screens, anchor, screen);
    if (!home) {
        hide(std::nullopt);
        return;
    }
    currentOwner_ = std::move(owner);
    frame_ = Rect{originBelow(anchor, size, home->visibleFrame), size};
    if (!window_) makeWindow();
    label_->setText(QString::fromStdString(text));
    const QRect geometry = qtGeometry(frame_, screens);
    window_->setFixedSize(geometry.size());
    window_->setGeometry(geometry);
    window_->show();
    window_->raise();
    hideWatchdog_ = startTask(RunLoop::main(), hideWhenForgotten(this));
}

void CustomTooltipPanel::hide(const std::optional<std::string>& owner) {
    requireMainActor();
    if (owner && currentOwner_ && owner != currentOwner_) return;
    dismiss();
    hideWatchdog_.cancel();
}

void CustomTooltipPanel::dismiss() {
    currentOwner_.reset();
    if (window_) window_->hide();
}

// The watchdog only dismisses: cancelling it from its own task is left to whoever replaces it.
Task<void> CustomTooltipPanel::hideWhenForgotten(CustomTooltipPanel* panel) {
    co_await sleep(kHideWatchdogDelay);
    panel->dismiss();
}

}  // namespace vell
