#pragma once

#include "Platform/AppKit/FrameTimeline.h"
#include "Vell/UI/Tour/SpringValue.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace vell {

// The looks of the tour's miniature menu bar: one capsule of the regular material, one of a blue-to-purple
// gradient, or two gradient pills (the menu; the icons and the clock).
enum class DemoBarStyle { regular, gradient, pills };

// The tour's miniature menu bar, a drawing and not a menu bar: the application menu ("apple.logo", "Finder"),
// the hidden group that fades and slides 16 points while keeping its width, a divider dot the person can click,
// the always-visible icons and a clock read whenever the bar is drawn. Main thread only.
// Object names: "demoBarDivider" (the 28 × 28 dot's button).
class DemoMenuBar : public QWidget {
public:
    static constexpr int kBarHeight = 38;

    explicit DemoMenuBar(QWidget* parent = nullptr);

    void setHiddenSymbols(std::vector<std::string> symbols);
    void setHiddenShown(bool shown);
    void setTrailingSymbols(std::vector<std::string> symbols);
    void setStyle(DemoBarStyle style);
    void setOnDividerTap(std::function<void()> action) { onDividerTap_ = std::move(action); }

    // Where the bar's parts stand in the widget, for its drawing and for a person's eye in tests.
    struct Parts {
        QRectF menuLabel;
        QRectF hiddenGroup;
        QRectF divider;
        QRectF trailingGroup;
        QRectF clock;
        std::vector<QRectF> capsules;
    };
    Parts parts() const;
    double hiddenGroupOpacity() const;
    bool isAnimating() const { return frames_.isRunning(); }
    // The clock's text as the bar draws it now.
    static QString clockText();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void animate();
    void paintCapsules(QPainter& painter, const Parts& parts) const;
    void paintContent(QPainter& painter, const Parts& parts) const;
    QColor tint() const;

    std::vector<std::string> hiddenSymbols_;
    std::vector<std::string> trailingSymbols_;
    DemoBarStyle style_ = DemoBarStyle::regular;
    std::function<void()> onDividerTap_;
    SpringValue hiddenPresence_{0};
    QPushButton* divider_;
    FrameTimeline frames_;
};

}  // namespace vell
