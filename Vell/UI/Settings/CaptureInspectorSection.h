#pragma once

#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Settings/MenuBarCaptureInspection.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vell {

// The settings section that shows what the application reads from the screen ("What <name> Sees"): the band it
// reads explained, a button that captures one frame of it, and the frame with its bounds, or the failure in red
// under the earlier frame. The frame lives only as long as the section. Main thread only.
class CaptureInspectorSection : public ZelSection {
public:
    explicit CaptureInspectorSection(MenuBarCaptureInspection::Dependencies dependencies, QWidget* parent = nullptr);

    MenuBarCaptureInspection& model() { return model_; }
    QPushButton* captureButton() const { return captureButton_; }
    QLabel* permissionNote() const { return permissionNote_; }
    QLabel* frameImage() const { return frameImage_; }
    QLabel* frameBounds() const { return frameBounds_; }
    QLabel* errorText() const { return errorText_; }
    QLabel* capturedTime() const { return capturedTime_; }

protected:
    // The permission is read each time the section is drawn anew.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeExplanation();
    QWidget* makeControls();
    void update();
    void showFrame();

    MenuBarCaptureInspection model_;
    QPushButton* captureButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* permissionNote_ = nullptr;
    QLabel* capturedTime_ = nullptr;
    QWidget* frame_ = nullptr;
    QLabel* frameImage_ = nullptr;
    QLabel* frameBounds_ = nullptr;
    QLabel* errorText_ = nullptr;
};

}  // namespace vell
