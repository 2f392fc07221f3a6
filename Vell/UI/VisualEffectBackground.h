#pragma once

#include <QWidget>

namespace vell {

// The behind-window backdrop of the onboarding screens: it makes the window holding it clear (not opaque, no
// background), so the desktop shows through, and lays a translucent wash in the window colour where the platform
// has no blur of its own. The window is changed from a main-loop task after the view is made and after each
// update (moved into a window, shown), never during them; a view not in a window changes nothing.
class VisualEffectBackground : public QWidget {
public:
    explicit VisualEffectBackground(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void clearWindowLater();
};

}  // namespace vell
