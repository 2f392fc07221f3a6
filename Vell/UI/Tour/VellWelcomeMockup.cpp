/*
 * Paints an icon amid three flattened rings of symbols and decides when frames are needed. Changes
 * in the model start springs, one per glyph and one for the icon, and followMotion then switches
 * the frame timelines on or off. Painting changes no state: it evaluates the springs and the ring
 * angles at the present time. Code that starts a spring must therefore call followMotion
 * afterwards, or nothing drives the repaints.
 */
#include "Vell/UI/Tour/VellWelcomeMockup.h"

#include "Platform/AppKit/ImageResource.h"
#include "Platform/Host/Host.h"
#include "Vell/UI/Kit/GlassIconBubble.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Tour/OrbitGeometry.h"
#include "Vell/UI/Tour/VellWelcomeModel.h"

#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace vell {

namespace {

using namespace std::chrono_literals;

constexpr int kWidth = 400;
constexpr int kHeight = 272;
constexpr double kIconSide = 93;
// How much of the application icon's picture its tile takes, across.
constexpr double kIconTileShare = 0.8;
// A damping fraction below 1 overshoots, so the icon grows a little past its full size before it
// settles.
constexpr Spring kIconSpring{.response = 0.6, .dampingFraction = 0.65};
// In the ring of five glyphs the last one starts 4 × 40 = 160 ms after the first.
constexpr Duration kGlyphStagger = 40ms;

// Flying out bounces at 0.6, folding back hardly does at 0.9, and reduce motion gets a short
// spring without overshoot.
Spring glyphSpring(bool out, bool reduceMotion) {
    if (reduceMotion) return {.response = 0.2, .dampingFraction = 1.0};
    return {.response = 0.5, .dampingFraction = out ? 0.6 : 0.9};
}

double seconds(Duration duration) { return std::chrono::duration<double>(duration).count(); }

// Progress is not clamped, so an overshooting spring goes past the end: lerp(0.85, 1.0, 1.1) is
// 1.015. Callers clamp where that would be invalid.
double lerp(double from, double to, double progress) { return from + (to - from) * progress; }

}  // namespace

VellWelcomeMockup::VellWelcomeMockup(VellWelcomeModel& model, Host& host, Geometry geometry, QWidget* parent)
    : QWidget(parent),
      model_(model),
      squash_(geometry.squash),
      reduceMotion_(host.reduceMotion()),
      applicationIcon_(ImageResource("AppIcon").image()),
      iconButton_(new QPushButton(this)),
      easing_([this](ContinuousInstant) { followMotion(); }) {
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    const ContinuousInstant now = ContinuousClock::now();
    const auto ring = [&](std::vector<std::string> symbols, double size, double radius, double period, bool reversed,
                          double shift) {
        Ring made{std::move(symbols), size, radius, period, reversed, shift, now, {}, nullptr};
        made.presence.assign(made.symbols.size(), SpringValue(0));
        // A tick only asks for a repaint; the angle comes from the clock, so a late or dropped
        // frame does not slow the ring.
        made.turning = std::make_unique<FrameTimeline>([this](ContinuousInstant) { update(); });
        return made;
    };
    // With the default radii the outer ring reaches 176 + 34 / 2 = 193 points from the centre for
    // a glyph at full size, inside the half width of 200.
    rings_ = {ring({"wifi", "battery.100", "speaker.wave.2"}, 27, geometry.ringRadii[0], 14, false, 0),
              ring({"antenna.radiowaves.left.and.right", "moon.fill", "airpods", "mic.fill"}, 30,
                   geometry.ringRadii[1], 22, true, 25),
              ring({"sun.max.fill", "lock.fill", "personalhotspot", "airplane", "keyboard"}, 34, geometry.ringRadii[2],
                   32, false, 50)};

    iconButton_->setObjectName("welcomeIconButton");
    iconButton_->setFlat(true);
    iconButton_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    // An invisible button over the painted icon that takes its clicks. The casts cut (400 - 93) /
    // 2 = 153.5 to 153 and 89.5 to 89.
    iconButton_->setGeometry(static_cast<int>((kWidth - kIconSide) / 2), static_cast<int>((kHeight - kIconSide) / 2),
                             static_cast<int>(kIconSide), static_cast<int>(kIconSide));
    connect(iconButton_, &QPushButton::clicked, this, [this] { model_.toggleItems(); });

    observations_.push_back(model_.itemsHidden().publisher().sink([this](const bool& hidden) { showRings(!hidden); }));
    observations_.push_back(model_.iconAppeared().publisher().sink([this](const bool& appeared) { showIcon(appeared); }));
    observations_.push_back(host.reduceMotionChanges().sink([this](bool reduce) {
        // A spring is chosen in showRings, so the new setting shapes the next toggle; followMotion
        // applies it to the turning at once.
        reduceMotion_ = reduce;
        followMotion();
    }));
}

void VellWelcomeMockup::showRings(bool out) {
    const ContinuousInstant now = ContinuousClock::now();
    for (Ring& ring : rings_) {
        for (std::size_t index = 0; index < ring.presence.size(); ++index) {
            // The delay counts within each ring, so the three rings start together and the third
            // glyph of each waits 80 ms, both on the way out and on the way back.
            ring.presence[index].animate(out ? 1 : 0, glyphSpring(out, reduceMotion_), now,
                                         static_cast<long>(index) * kGlyphStagger);
        }
    }
    iconButton_->setAccessibleName(QString::fromStdString(model_.toggleLabel()));
    followMotion();
}

void VellWelcomeMockup::showIcon(bool appeared) {
    if (appeared) {
        iconPresence_.animate(1, kIconSpring, ContinuousClock::now());
    } else {
        // Leaves without animation, so the next appearance grows from the start again.
        iconPresence_.jump(0);
    }
    followMotion();
}

// Turns the rings whose glyphs are out, and eases what is still moving; everything else stops.
void VellWelcomeMockup::followMotion() {
    const ContinuousInstant now = ContinuousClock::now();
    const bool out = !model_.itemsHidden().get();
    bool easing = !iconPresence_.isSettled(now);
    for (Ring& ring : rings_) {
        ring.turning->setRunning(out && !reduceMotion_);
        easing = easing || std::any_of(ring.presence.begin(), ring.presence.end(),
                                       [&](const SpringValue& glyph) { return !glyph.isSettled(now); });
    }
    // The easing timeline calls followMotion on each of its frames, so this line also stops it
    // from its own callback once the icon and the glyphs have settled.
    easing_.setRunning(easing);
    update();
}

bool VellWelcomeMockup::isAnimating() const {
    return easing_.isRunning() ||
           std::any_of(rings_.begin(), rings_.end(), [](const Ring& ring) { return ring.turning->isRunning(); });
}

// Measured from the fixed start date, not from when the ring last began to turn. The angle thus
// goes on while the timeline is stopped, and glyphs that come out again join it where the clock
// has it.
double VellWelcomeMockup::ringAngle(std::size_t index) const {
    const Ring& ring = rings_.at(index);
    return orbitAngle(seconds(ContinuousClock::now() - ring.startDate), ring.periodSeconds, ring.reversed,
                      reduceMotion_);
}

void VellWelcomeMockup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ContinuousInstant now = ContinuousClock::now();
    for (const Ring& ring : rings_) paintRing(painter, ring, now);
    paintIcon(painter, now);
}

void VellWelcomeMockup::paintRing(QPainter& painter, const Ring& ring, ContinuousInstant now) const {
    // Finds the index from the ring's address, so the argument must be an element of rings_ and
    // not a copy.
    const double angle = ringAngle(static_cast<std::size_t>(&ring - rings_.data()));
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor frost = labelColors::inAppearance(labelColors::frost, isDarkPalette(palette()));
    for (std::size_t index = 0; index < ring.symbols.size(); ++index) {
        const double presence = ring.presence[index].value(now);
        // Skips glyphs gathered in the icon, and those a spring has carried below 0.
        if (presence <= 0) continue;
        const double phase = glyphPhase(static_cast<int>(index), static_cast<int>(ring.symbols.size()), ring.phaseShift);
        // Both end states share the angle and phase, and presence blends between them. The offset
        // grows from the centre, so 0.5 puts a glyph halfway to its place on the ring and an
        // overshoot carries it beyond.
        const GlyphPlacement out = glyphPlacement(angle, phase, ring.radiusX, ring.radiusX * squash_, true);
        const GlyphPlacement gathered = glyphPlacement(angle, phase, ring.radiusX, ring.radiusX * squash_, false);
        // Blending with an overshooting presence could give a negative scale, hence the floor at
        // 0.
        const double side = ring.glyphSize * std::max(0.0, lerp(gathered.scale, out.scale, presence));
        const QPointF place = centre + QPointF(out.offsetX, out.offsetY) * presence;
        painter.save();
        painter.setOpacity(std::clamp(lerp(gathered.opacity, out.opacity, presence), 0.0, 1.0));
        GlassIconBubble::draw(painter, QRectF(place.x() - side / 2, place.y() - side / 2, side, side),
                              ring.symbols[index], primary, frost);
        painter.restore();
    }
}

// The application's icon, its tile over a soft shadow, grown from 0.85 and faded in when it appears.
void VellWelcomeMockup::paintIcon(QPainter& painter, ContinuousInstant now) const {
    const double presence = iconPresence_.value(now);
    const double side = kIconSide * lerp(0.85, 1.0, presence);
    const QRectF tile(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    painter.save();
    // Presence can pass 1 while the spring overshoots; the size follows it, but the opacity has to
    // stay within 0 to 1.
    painter.setOpacity(std::clamp(presence, 0.0, 1.0));
    painter.setPen(Qt::NoPen);
    // Four rounded rectangles, 8, 6, 4 and 2 points larger on each side, lie over one another at
    // alpha 10 of 255. The edge gets one layer and the middle four, about 15% black, which makes
    // the shadow look soft without a blur.
    for (int ring = 8; ring > 0; ring -= 2) {
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(tile.translated(0, 8).adjusted(-ring, -ring, ring, ring), side * 0.25, side * 0.25);
    }
    // The icon's picture keeps a margin round its tile.
    const double margin = side * (1 / kIconTileShare - 1) / 2;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(tile.adjusted(-margin, -margin, margin, margin), applicationIcon_);
    painter.restore();
}

}  // namespace vell
