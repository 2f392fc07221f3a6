#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace vell {

class WindowButtons;

// The title bar of a titled window, as AppKit draws it along the top of the window's frame: the close, minimise and
// zoom buttons at its leading edge (WindowButtons.h), and the window's title in the middle ("windowTitle"), following the window's title. With a toolbar (a unified toolbar), the toolbar's items stand
// beside the buttons in the title's place, in a taller bar. It draws in the window's palette, with a line along its
// bottom edge. Main thread only.
class TitleBar final : public QWidget {
public:
    static constexpr int kHeight = 28;
    static constexpr int kUnifiedHeight = 52;

    // Along the top of `window`, which must be a window and outlive it.
    explicit TitleBar(QWidget& window);

    // The toolbar's items stand in the bar from now on, in place of the title; the bar takes the toolbar.
    void setToolbar(QWidget* toolbar);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The title as the window's is now.
    void followWindow();

    QWidget& window_;
    QHBoxLayout* layout_ = nullptr;
    QLabel* title_ = nullptr;
    WindowButtons* buttons_ = nullptr;
};

}  // namespace vell
