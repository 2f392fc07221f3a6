#pragma once

#include "Vell/Foundation/MemberBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceConfigurationV2.h"

#include <string>
#include <vector>

namespace vell {

enum class HorizontalEdge { leading, trailing };

// What one bar's end-cap pickers and example show: its caps, and the margins that push its example in from the
// menu bar's ends and, on the side where the notch lies, from the notch. Margins compare as doubles, so a NaN
// margin never matches and the bar is always shown anew.
struct MenuBarShapeBarLook {
    MenuBarFullShapeInfo info;
    double leftMargin;
    double rightMargin;
    double notchMargin;
    HorizontalEdge notchEdge;

    // The clear gaps of the example row, leading to trailing, before the bar and after it; only margins above 0
    // leave one.
    std::vector<double> gapsBefore() const;
    std::vector<double> gapsAfter() const;

    bool operator==(const MenuBarShapeBarLook&) const = default;
};

// One bar of the picker: the caps it edits, through a write that lands in a later main-thread task, and its look.
struct MenuBarShapeBar {
    ViewBinding<MenuBarFullShapeInfo> info;
    MenuBarShapeBarLook look;
};

// A choice of an end-cap picker: the cap, its tooltip, and its image (a system symbol turned by `rotation`
// degrees, counter-clockwise).
struct MenuBarEndCapChoice {
    MenuBarEndCap endCap;
    std::string tooltip;
    std::string symbolName;
    double rotation;
};

// A margin slider: its title, the margin it writes at once, and whether it grows from right to left.
struct MenuBarMarginSlider {
    std::string title;
    ViewBinding<double> value;
    bool reversed;
};

// The shape picker's rules: the shape kind, the bars of that kind with their caps and examples, and the margin
// sliders. Cap changes are written by a later main-thread task, which holds the binding and the new caps, so the
// configuration keeps the old caps until it has run (a notch shape's two halves are written one after the other,
// leading first); the kind and the margins are written at once. Each read takes the binding's current value.
// Main thread only.
class MenuBarShapePickerModel {
public:
    static constexpr double kMarginLower = 0;
    static constexpr double kMarginUpper = 15;
    static constexpr double kMarginStep = 1;
    static constexpr char kMarginUnit[] = "px";
    static constexpr char kKindTitle[] = "Shape Kind";
    static constexpr char kNoShapeText[] = "No shape kind selected";

    explicit MenuBarShapePickerModel(ViewBinding<MenuBarAppearanceConfigurationV2> configuration);

    // The shape kinds in their order, with their titles.
    static const std::vector<std::pair<std::string, MenuBarShapeKind>>& kindChoices();
    // The leading picker offers round then square, the trailing one square then round: round is on the outer side
    // of both.
    static std::vector<MenuBarEndCapChoice> endCapChoices(HorizontalEdge pickerEdge);

    ViewBinding<MenuBarShapeKind> kind() const;
    MenuBarShapeKind currentKind() const;
    // None for no shape, one for a full shape, two (leading, trailing) for a split or notch shape.
    std::vector<MenuBarShapeBar> bars() const;
    // None for no shape.
    std::vector<MenuBarMarginSlider> sliders() const;
    // Points between the sliders.
    double sliderSpacing() const;

private:
    ViewBinding<MenuBarFullShapeInfo> deferredFullInfo() const;
    ViewBinding<MenuBarSplitShapeInfo> deferredSplitInfo() const;
    ViewBinding<MenuBarSplitShapeInfo> deferredNotchInfo() const;
    ViewBinding<double> margin(double MenuBarAppearanceConfigurationV2::* field) const;

    ViewBinding<MenuBarAppearanceConfigurationV2> configuration_;
};

}  // namespace vell
