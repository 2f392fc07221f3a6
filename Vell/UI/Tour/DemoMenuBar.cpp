/*
 * Paints a miniature menu bar and runs the spring that shows or hides its middle icon group. Every
 * position comes from parts(), which the painting and the divider button's placement both use, so
 * drawing and click area follow one set of rules. The setters store their value, then re-lay the
 * button or restart the spring, and ask for a repaint. While the spring moves, the frame timeline
 * calls animate() on each frame, and the paint pass reads the spring's value at that instant.
 */
#include "Vell/UI/Tour/DemoMenuBar.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/GlassIconBubble.h"
#include "Vell/UI/Kit/SharedFonts.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTime>

namespace vell {

namespace {

constexpr double kIconSide = 24;
constexpr double kGroupSpacing = 8;
constexpr double kDividerSide = 28;
constexpr double kDividerPadding = 4;
constexpr double kHiddenSlide = 16;
constexpr double kOuterPadding = 30;
constexpr double kShadowRoom = 12;
constexpr Spring kHiddenSpring{.response = 0.45, .dampingFraction = 0.85};

// The bar's texts are set in the system font at 12 points.
constexpr double kTextSize = 12;

// Three icons take 3 × 24 + 2 × 8 = 88 points. The zero case is needed because count is unsigned,
// so count - 1 would wrap round to a huge number.
double groupWidth(std::size_t count) {
    return count == 0 ? 0 : count * kIconSide + (count - 1) * kGroupSpacing;
}

// 12 points of symbol, a gap of 7 and the text. paintContent starts the text 19 points in, so the
// two must change together.
double menuLabelWidth() {
    return 12 + 7 + QFontMetricsF(sharedFonts::system(kTextSize, QFont::DemiBold)).horizontalAdvance(QStringLiteral("Finder"));
}

// Measured with the weight that paintContent draws the clock in; another weight there would no
// longer fit this width.
double clockWidth() { return QFontMetricsF(sharedFonts::system(kTextSize, QFont::Medium)).horizontalAdvance(DemoMenuBar::clockText()); }

void paintGradientCapsule(QPainter& painter, const QRectF& capsule, const QColor& leading, const QColor& trailing) {
    // The gradient runs between the top corners, so the colour changes from left to right only.
    QLinearGradient gradient(capsule.topLeft(), capsule.topRight());
    gradient.setColorAt(0, leading);
    gradient.setColorAt(1, trailing);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(path, gradient);
}

// Black at 0.18 with a 10-point blur, 3 points down: drawn as rings of falling opacity around the capsule.
void paintShadow(QPainter& painter, const QRectF& capsule) {
    painter.save();
    painter.setPen(Qt::NoPen);
    // The rings overlap, so the shadow is darkest near the capsule. The weights 11 - ring run from
    // 1 to 10 and average 5.5, which makes the ten alphas add up to about 255 × 0.18 = 46 before
    // each is cut to a whole number; the innermost ring gets 8.
    for (int ring = 10; ring > 0; --ring) {
        const QRectF spread = capsule.translated(0, 3).adjusted(-ring, -ring, ring, ring);
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(255 * 0.18 / 10 * (11 - ring) / 5.5)));
        painter.drawRoundedRect(spread, spread.height() / 2, spread.height() / 2);
    }
    painter.restore();
}

}  // namespace

// The button is a transparent click area with no look of its own; its dot is painted by
// paintContent. The timeline is only given its callback here, and animate() decides when it runs.
DemoMenuBar::DemoMenuBar(QWidget* parent)
    : QWidget(parent), divider_(new QPushButton(this)), frames_([this](ContinuousInstant) { animate(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    divider_->setObjectName("demoBarDivider");
    divider_->setFlat(true);
    divider_->setFixedSize(static_cast<int>(kDividerSide), static_cast<int>(kDividerSide));
    divider_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    connect(divider_, &QPushButton::clicked, this, [this] {
        // The action is looked up at each click, so it may be set or replaced after construction,
        // and a click without one does nothing.
        if (onDividerTap_) onDividerTap_();
    });
}

void DemoMenuBar::setHiddenSymbols(std::vector<std::string> symbols) {
    hiddenSymbols_ = std::move(symbols);
    resizeEvent(nullptr);
    update();
}

void DemoMenuBar::setHiddenShown(bool shown) {
    // The spring starts from wherever the group stands now, so reversing halfway doesn't make it
    // jump. Asking for the state it is already heading to leaves the running swing alone.
    hiddenPresence_.animate(shown ? 1 : 0, kHiddenSpring, ContinuousClock::now());
    animate();
}

void DemoMenuBar::setTrailingSymbols(std::vector<std::string> symbols) {
    trailingSymbols_ = std::move(symbols);
    // The trailing group's width decides where the divider stands, so the button has to move
    // although the widget's size hasn't changed. The handler ignores its event, which is why null
    // will do.
    resizeEvent(nullptr);
    update();
}

void DemoMenuBar::setStyle(DemoBarStyle style) {
    style_ = style;
    // The pills style has another inset and adds gaps between the groups, so a new style also
    // moves the divider.
    resizeEvent(nullptr);
    update();
}

// Both the starter and the frame callback: the timeline is switched on while the spring moves and
// off by the first frame that finds it settled. The update after that paints the resting state.
void DemoMenuBar::animate() {
    frames_.setRunning(!hiddenPresence_.isSettled(ContinuousClock::now()));
    update();
}

// With a damping fraction of 0.85 the spring swings slightly past its target, which would give an
// opacity outside 0 to 1.
double DemoMenuBar::hiddenGroupOpacity() const { return std::clamp(hiddenPresence_.value(ContinuousClock::now()), 0.0, 1.0); }

QSize DemoMenuBar::sizeHint() const { return {480, static_cast<int>(kBarHeight + 2 * kShadowRoom)}; }

QColor DemoMenuBar::tint() const { return style_ == DemoBarStyle::regular ? palette().color(QPalette::WindowText) : QColor(Qt::white); }

// Lays the bar out from its right end leftwards: trailing icons and clock, divider slot, hidden
// group. At 480 points wide the bar runs from 30 to 450, and in the regular style the clock ends
// at 450 - 16 = 434. The hidden group takes its full width even while faded out, so nothing else
// moves when it appears.
DemoMenuBar::Parts DemoMenuBar::parts() const {
    const QRectF bar(kOuterPadding, (height() - kBarHeight) / 2.0, width() - 2 * kOuterPadding, kBarHeight);
    const double inset = style_ == DemoBarStyle::pills ? 14 : 16;
    const double hiddenWidth = groupWidth(hiddenSymbols_.size());
    const double trailingIcons = groupWidth(trailingSymbols_.size());
    const double trailingWidth = trailingIcons + (trailingIcons > 0 ? kGroupSpacing : 0) + clockWidth();
    const double dividerSlot = kDividerSide + 2 * kDividerPadding;
    const double rightGroupSpacing = style_ == DemoBarStyle::pills ? kGroupSpacing : 0;
    const auto row = [&](double x, double width) { return QRectF(x, bar.top(), width, kBarHeight); };

    Parts parts;
    parts.menuLabel = row(bar.left() + inset, menuLabelWidth());
    parts.trailingGroup = row(bar.right() - inset - trailingWidth, trailingWidth);
    parts.clock = row(parts.trailingGroup.right() - clockWidth(), clockWidth());
    const QRectF dividerSlotRect = row(parts.trailingGroup.left() - rightGroupSpacing - dividerSlot, dividerSlot);
    // The 28-point square is centred in a 36-point slot, which leaves 4 points free on either
    // side.
    parts.divider = QRectF(dividerSlotRect.center().x() - kDividerSide / 2, bar.center().y() - kDividerSide / 2,
                           kDividerSide, kDividerSide);
    // An empty hidden group gets no gap either, so in the pills style the second capsule starts
    // one inset left of the divider slot.
    const double groupGap = hiddenWidth > 0 ? rightGroupSpacing : 0;
    parts.hiddenGroup = row(dividerSlotRect.left() - groupGap - hiddenWidth, hiddenWidth);
    if (style_ == DemoBarStyle::pills) {
        // The menu's pill comes first and the pill of icons and clock last; paintCapsules picks
        // their colours by front() and back().
        parts.capsules = {QRectF(bar.left(), bar.top(), menuLabelWidth() + 2 * inset, kBarHeight),
                          QRectF(parts.hiddenGroup.left() - inset, bar.top(),
                                 bar.right() - parts.hiddenGroup.left() + inset, kBarHeight)};
    } else {
        parts.capsules = {bar};
    }
    return parts;
}

void DemoMenuBar::resizeEvent(QResizeEvent*) { divider_->move(parts().divider.topLeft().toPoint()); }

// Hour and minute, with the AM/PM marker where the locale's own time format has one.
QString DemoMenuBar::clockText() {
    const QLocale locale = QLocale::system();
    // Qt writes the marker as AP, ap or Ap in its format strings, hence the match without regard
    // to case. Five past three in the afternoon reads 3:05 PM in such a locale and 15:05
    // elsewhere.
    const bool twelveHour = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
    return locale.toString(QTime::currentTime(), twelveHour ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"));
}

void DemoMenuBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One layout serves both passes, so the content can't shift against its capsules within a
    // frame.
    const Parts laidOut = parts();
    paintCapsules(painter, laidOut);
    paintContent(painter, laidOut);
}

void DemoMenuBar::paintCapsules(QPainter& painter, const Parts& parts) const {
    // All shadows go down before any fill; otherwise the second pill's shadow could darken the
    // first pill.
    for (const QRectF& capsule : parts.capsules) paintShadow(painter, capsule);
    switch (style_) {
        case DemoBarStyle::regular: {
            QPainterPath path;
            path.addRoundedRect(parts.capsules.front(), kBarHeight / 2, kBarHeight / 2);
            painter.fillPath(path, QColor(255, 255, 255, 170));
            break;
        }
        case DemoBarStyle::gradient:
            paintGradientCapsule(painter, parts.capsules.front(), QColor(0, 122, 255), QColor(175, 82, 222));
            break;
        case DemoBarStyle::pills:
            paintGradientCapsule(painter, parts.capsules.front(), QColor(88, 86, 214), QColor(0, 122, 255));
            paintGradientCapsule(painter, parts.capsules.back(), QColor(255, 149, 0), QColor(255, 45, 85));
            break;
    }
}

void DemoMenuBar::paintContent(QPainter& painter, const Parts& parts) const {
    const QColor content = tint();
    painter.save();
    painter.setOpacity(style_ == DemoBarStyle::pills ? 0.9 : 0.85);
    const QImage apple = systemSymbolImage("apple.logo", 12, content);
    // Half of the symbol's 12 points is taken off the centre line to centre it vertically.
    painter.drawImage(QPointF(parts.menuLabel.left(), parts.menuLabel.center().y() - 6), apple);
    painter.setPen(content);
    painter.setFont(sharedFonts::system(kTextSize, QFont::DemiBold));
    painter.drawText(parts.menuLabel.adjusted(19, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Finder"));
    painter.restore();

    // Steps by 32 points, the same side and spacing that groupWidth counts. The hidden group's
    // centre line serves both groups, as every row has the bar's height.
    const auto paintIcons = [&](const std::vector<std::string>& symbols, double left, double opacity) {
        painter.save();
        painter.setOpacity(opacity);
        double x = left;
        for (const std::string& symbol : symbols) {
            GlassIconBubble::draw(painter, QRectF(x, parts.hiddenGroup.center().y() - kIconSide / 2, kIconSide, kIconSide),
                                  symbol, content, std::nullopt);
            x += kIconSide + kGroupSpacing;
        }
        painter.restore();
    };
    const double presence = hiddenPresence_.value(ContinuousClock::now());
    // At a presence of 0.25 the group is drawn 12 points right of its place at a quarter of full
    // opacity. Only the opacity is clamped, so the overshoot still shows as a small movement past
    // the resting place.
    paintIcons(hiddenSymbols_, parts.hiddenGroup.left() + kHiddenSlide * (1 - presence), std::clamp(presence, 0.0, 1.0));
    paintIcons(trailingSymbols_, parts.trailingGroup.left(), 1.0);

    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(content);
    painter.setOpacity(0.85);
    painter.drawEllipse(parts.divider.center(), 3, 3);
    painter.setPen(content);
    painter.setFont(sharedFonts::system(kTextSize, QFont::Medium));
    painter.drawText(parts.clock, Qt::AlignRight | Qt::AlignVCenter, clockText());
    painter.restore();
}

}  // namespace vell
