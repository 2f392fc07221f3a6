#pragma once

#include <QWidget>

namespace vell {

// The behind-window backdrop of the onboarding screens: it makes the window holding it clear (not opaque, no
// background) and asks the window server to blur what lies behind it (WidgetWindowTraits.h), so the desktop shows
// through blurred, and lays a translucent wash in the window colour over the blur. The window is changed from a
// main-loop task after the view is made and after each update (moved into a window, shown), never during them; a
// view not in a window changes nothing, nor one in a window's sheet (Vell/Windowing/WindowSheet.h), which stands on
// the window's own drawing.
class VisualEffectBackground : public QWidget {
public:
    // How much of the window colour the wash keeps over the blur: the palette's texts keep their contrast over it
    // whatever lies behind (WindowPalette.h).
    static constexpr double kWashOpacity = 0.9;

    explicit VisualEffectBackground(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void clearWindowLater();
};

}  // namespace vell
