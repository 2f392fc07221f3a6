#pragma once

#include "Vell/ZelBar/Views/ZelBarItemClickView.h"
#include "Vell/ZelBar/Views/ZelBarItemViewModel.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace vell {

class Screens;

// One item of the Zel bar drawn from its model: the highlight fading behind the picture, the picture stretched to
// its frame, and over both the click view, which tells the model when the pointer comes and goes. Its fixed size
// is the model's frame. Accessibility reads it as an element named after the item that offers the model's two
// click actions. Main thread only.
class ZelBarItemView : public QWidget {
public:
    // The screens, those its window is shown on, must outlive it.
    ZelBarItemView(ZelBarItemViewModel model, Screens& screens, QWidget* parent = nullptr);

    const ZelBarItemViewModel& model() const { return model_; }
    ZelBarItemClickView& clickView() const { return *clickView_; }
    // A new display name, for the tooltip and accessibility.
    void setDisplayName(std::string name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setHovered(bool hovered);
    void followFade();
    ZelBarItemClickView::Hooks clickHooks();

    ZelBarItemViewModel model_;
    // The bitmap of a capture or an icon, converted once.
    const QImage bitmapImage_;
    ZelBarItemClickView* clickView_;
    QTimer fadeFrames_;
};

}  // namespace vell
