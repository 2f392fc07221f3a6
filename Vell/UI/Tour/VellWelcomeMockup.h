#pragma once

#include "Platform/AppKit/FrameTimeline.h"
#include "Platform/Concurrency/Subscription.h"
#include "Vell/UI/Tour/SpringValue.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <string>
#include <vector>

class QPushButton;

namespace vell {

class Host;
class VellWelcomeModel;

// The welcome slide's picture, 400 × 272: the application's icon in the middle of three tilted rings of status
// symbols. The rings turn while their glyphs are out (not with reduce motion), fly out one glyph after another
// and fold back into the icon, which a click toggles. A ring does work per frame only while it turns; a change
// eases in and then nothing runs. The model and the host must outlive it. Main thread only.
// Object names: "welcomeIconButton" (the centre button, its accessible name the toggle's label).
class VellWelcomeMockup : public QWidget {
public:
    struct Geometry {
        double squash = 0.5;
        std::array<double, 3> ringRadii{96, 136, 176};
    };

    VellWelcomeMockup(VellWelcomeModel& model, Host& host, Geometry geometry, QWidget* parent = nullptr);

    // Whether ring `index` (0 inner to 2 outer) turns now, and whether anything runs per frame at all.
    bool isRingTurning(std::size_t index) const { return rings_.at(index).turning->isRunning(); }
    bool isAnimating() const;
    // The ring's rotation now, in degrees.
    double ringAngle(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Ring {
        std::vector<std::string> symbols;
        double glyphSize;
        double radiusX;
        double periodSeconds;
        bool reversed;
        double phaseShift;
        ContinuousInstant startDate;
        std::vector<SpringValue> presence;  // per glyph: 0 gathered in the centre, 1 out on the ring
        std::unique_ptr<FrameTimeline> turning;
    };

    void showRings(bool out);
    void showIcon(bool appeared);
    void followMotion();
    void paintRing(QPainter& painter, const Ring& ring, ContinuousInstant now) const;
    void paintIcon(QPainter& painter, ContinuousInstant now) const;

    VellWelcomeModel& model_;
    const double squash_;
    bool reduceMotion_;
    std::array<Ring, 3> rings_;
    SpringValue iconPresence_{0};
    const QImage applicationIcon_;
    QPushButton* iconButton_;
    FrameTimeline easing_;
    std::vector<Subscription> observations_;
};

}  // namespace vell
