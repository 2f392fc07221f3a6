#pragma once

#include <QWidget>

namespace vell {

// The close, minimise and zoom buttons at a window's leading edge, as AppKit draws them ("windowCloseButton",
// "windowMinimizeButton", "windowZoomButton"): coloured discs, each enabled while the window has its command's button
// and carrying it out when pressed (WindowCommands.h), a plain grey disc while the window lacks it. A titled window's
// title bar holds them (TitleBar.h); a window whose title bar is hidden keeps them over its content's top-left
// corner. Main thread only.
class WindowButtons final : public QWidget {
public:
    static constexpr int kDiameter = 12;
    static constexpr int kSpacing = 8;
    // A hidden title bar's buttons stand where a titled window's do, that far in from its leading and top edges.
    static constexpr int kInset = 8;

    // For `window`, which must be a window and outlive them.
    WindowButtons(QWidget& window, QWidget* parent);

    // The buttons enabled as the window's commands are now; they follow each time the window shows.
    void followWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    QWidget* buttons_[3] = {};
};

}  // namespace vell
