#pragma once

#include "Vell/UI/Appearance/MenuBarShapePickerModel.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <string_view>
#include <vector>

class QLabel;
class QHBoxLayout;

namespace vell {

class Host;
class MenuBarShapeBarView;
class ZelSliderModel;

// The system symbol `name` turned by `degrees` (counter-clockwise) on a square canvas as wide as its longer side,
// at the symbols' 12-point size, as a template image (drawn in black, to be tinted). Made once per symbol and angle
// for the life of the process; empty for a symbol the system lacks.
const QImage& rotatedSymbolImage(std::string_view name, double degrees);

// The shape picker (MenuBarShapePickerModel.h): the "Shape Kind" picker; below it the bars of the kind, each with
// its end-cap pickers (segments with the caps' images and tooltips) over an example of the bar pushed in by the
// margins; then the margin sliders; or, without a shape, only "No shape kind selected". The rows of a kind are made
// when the kind is chosen; a bar whose look is unchanged is left as it is. Call `refresh` after the configuration
// changes elsewhere. The host and the binding's owner must outlive it. Main thread only.
class MenuBarShapePicker : public QWidget {
public:
    MenuBarShapePicker(ViewBinding<MenuBarAppearanceConfigurationV2> configuration, Host& host,
                       QWidget* parent = nullptr);
    ~MenuBarShapePicker() override;

    const MenuBarShapePickerModel& model() const { return model_; }
    void refresh();

    // The bars shown now, leading first.
    std::vector<MenuBarShapeBarView*> barViews() const { return barViews_; }
    QWidget* slidersRow() const { return slidersRow_; }
    QLabel* noShapeText() const { return noShapeText_; }

private:
    void makeRowsOfKind();

    MenuBarShapePickerModel model_;
    Host& host_;
    MenuBarShapeKind shownKind_;
    QWidget* barsRow_ = nullptr;
    QWidget* slidersRow_ = nullptr;
    QLabel* noShapeText_;
    std::vector<MenuBarShapeBarView*> barViews_;
    std::vector<std::unique_ptr<ZelSliderModel>> sliderModels_;
};

// One bar: its leading and trailing end-cap pickers and its example row. Main thread only.
class MenuBarShapeBarView : public QWidget {
public:
    explicit MenuBarShapeBarView(QWidget* parent = nullptr);

    // Takes the bar's binding; draws its look anew only when it differs from the one shown.
    void show(MenuBarShapeBar bar);
    const MenuBarShapeBarLook& look() const { return look_; }
    // How many times a look has been drawn.
    int lookChanges() const { return lookChanges_; }

private:
    void choose(HorizontalEdge picker, MenuBarEndCap endCap);
    void showLook();

    ViewBinding<MenuBarFullShapeInfo> info_;
    MenuBarShapeBarLook look_{};
    bool hasLook_ = false;
    int lookChanges_ = 0;
    QWidget* leadingPicker_;
    QWidget* trailingPicker_;
    QHBoxLayout* example_;
};

// One end of the example bar: a square end fills the view; a round one is a half circle of the view's height.
class MenuBarEndCapExample : public QWidget {
public:
    MenuBarEndCapExample(HorizontalEdge edge, QWidget* parent = nullptr);

    void setEndCap(MenuBarEndCap endCap);
    MenuBarEndCap endCap() const { return endCap_; }
    // The corner radius of a round end: half the height, as the frame last reported.
    double radius() const { return radius_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const HorizontalEdge edge_;
    MenuBarEndCap endCap_ = MenuBarEndCap::square;
    double radius_ = 0;
};

}  // namespace vell
