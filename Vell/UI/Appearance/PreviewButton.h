#pragma once

#include "Vell/UI/Appearance/PreviewButtonModel.h"

#include <QPushButton>

namespace vell {

// "Hold to Preview": a capsule of glass, padded 10 points at its ends and 3 above and below its title, drawn at
// 0.7 opacity while held. Its pressed state, as the person presses, drags off and on and lets go, drives its model
// (PreviewButtonModel.h); hiding it, with its window or alone, or destroying it lets go too. Main thread only.
class PreviewButton : public QPushButton {
public:
    PreviewButton(MenuBarAppearanceManager& manager, SystemAppearance appearance, QWidget* parent = nullptr);

    const PreviewButtonModel& model() const { return model_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void followPressedState();

    PreviewButtonModel model_;
};

}  // namespace vell
