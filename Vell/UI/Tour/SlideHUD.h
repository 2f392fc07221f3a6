#pragma once

#include <QWidget>

namespace vell {

// The small capsule under a tour mockup's bar that holds a hint or the controls the person plays with: its
// content padded 14 points left and right and 8 above and below, on glass. Main thread only.
class SlideHUD : public QWidget {
public:
    // The HUD takes `content`.
    explicit SlideHUD(QWidget* content, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vell
