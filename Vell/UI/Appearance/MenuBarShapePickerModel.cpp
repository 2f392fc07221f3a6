/*
 * Derives the picker's bars, sliders and bindings from one configuration binding. A notch shape is
 * first presented as a split one, so a single lambda in `bars` lays out the two halves of either.
 * Reads go straight to the configuration, while cap writes are posted to the main executor and
 * there replace one field of the configuration as it then stands. The deferred bindings capture
 * copies of the configuration binding and not the model, so they do not depend on its lifetime.
 */
#include "Vell/UI/Appearance/MenuBarShapePickerModel.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>

namespace vell {

namespace {

using Configuration = MenuBarAppearanceConfigurationV2;

constexpr double kNotchSliderSpacing = 8;
constexpr double kSliderSpacing = 17;

template <class Value>
void writeField(const ViewBinding<Configuration>& configuration, Value Configuration::* field, Value value) {
    // Reads the configuration at the moment of writing, so in a posted task the changes made to
    // other fields since the post are kept.
    Configuration next = configuration.get();
    next.*field = value;
    configuration.set(std::move(next));
}

// Writes nothing while the view is being evaluated: the write runs in a later main-thread task, which holds the
// binding and the value.
template <class Value>
ViewBinding<Value> deferredField(ViewBinding<Configuration> configuration, Value Configuration::* field) {
    return {[get = configuration.get, field] { return get().*field; },
            [configuration, field](Value value) {
                mainExecutor().post([configuration, field, value] { writeField(configuration, field, value); });
            }};
}

}  // namespace

std::vector<double> MenuBarShapeBarLook::gapsBefore() const {
    requireMainActor();
    std::vector<double> gaps;
    // The notch gap comes first because the notch lies outside the bar's own left margin;
    // `gapsAfter` mirrors this with the notch gap last. A NaN margin fails the comparison and
    // leaves no gap.
    if (notchEdge == HorizontalEdge::leading && notchMargin > 0) gaps.push_back(notchMargin);
    if (leftMargin > 0) gaps.push_back(leftMargin);
    return gaps;
}

std::vector<double> MenuBarShapeBarLook::gapsAfter() const {
    requireMainActor();
    std::vector<double> gaps;
    if (rightMargin > 0) gaps.push_back(rightMargin);
    if (notchEdge == HorizontalEdge::trailing && notchMargin > 0) gaps.push_back(notchMargin);
    return gaps;
}

MenuBarShapePickerModel::MenuBarShapePickerModel(ViewBinding<Configuration> configuration)
    : configuration_(std::move(configuration)) {
    requireMainActor();
}

const std::vector<std::pair<std::string, MenuBarShapeKind>>& MenuBarShapePickerModel::kindChoices() {
    static const std::vector<std::pair<std::string, MenuBarShapeKind>> choices{
        {"None", MenuBarShapeKind::noShape},
        {"Full", MenuBarShapeKind::full},
        {"Split", MenuBarShapeKind::split},
        {"Notch", MenuBarShapeKind::notch},
    };
    return choices;
}

std::vector<MenuBarEndCapChoice> MenuBarShapePickerModel::endCapChoices(HorizontalEdge pickerEdge) {
    const bool leading = pickerEdge == HorizontalEdge::leading;
    const MenuBarEndCapChoice square{MenuBarEndCap::square, "Square Cap", "square.fill", 0};
    // A turn of 90 degrees counter-clockwise brings the symbol's top edge to the left for the
    // leading cap, and -90 brings it to the right for the trailing one.
    const MenuBarEndCapChoice round{MenuBarEndCap::round, "Round Cap", "button.roundedtop.horizontal.fill",
                                    leading ? 90.0 : -90.0};
    if (leading) return {round, square};
    return {square, round};
}

ViewBinding<MenuBarShapeKind> MenuBarShapePickerModel::kind() const {
    return memberBinding(configuration_, &Configuration::shapeKind);
}

MenuBarShapeKind MenuBarShapePickerModel::currentKind() const { return configuration_.get().shapeKind; }

ViewBinding<double> MenuBarShapePickerModel::margin(double Configuration::* field) const {
    return memberBinding(configuration_, field);
}

ViewBinding<MenuBarFullShapeInfo> MenuBarShapePickerModel::deferredFullInfo() const {
    return deferredField(configuration_, &Configuration::fullShapeInfo);
}

ViewBinding<MenuBarSplitShapeInfo> MenuBarShapePickerModel::deferredSplitInfo() const {
    return deferredField(configuration_, &Configuration::splitShapeInfo);
}

// The notch shape shown as a split one; its halves are written one after the other.
ViewBinding<MenuBarSplitShapeInfo> MenuBarShapePickerModel::deferredNotchInfo() const {
    return {[get = configuration_.get] {
                const MenuBarNotchShapeInfo notch = get().notchShapeInfo;
                return MenuBarSplitShapeInfo{notch.leading, notch.trailing};
            },
            [configuration = configuration_](MenuBarSplitShapeInfo info) {
                mainExecutor().post([configuration, info] {
                    // Read inside the task, not when the setter is called, so only the two halves
                    // are replaced and the rest of the notch info stays as it is by then.
                    MenuBarNotchShapeInfo notch = configuration.get().notchShapeInfo;
                    notch.leading = info.leading;
                    writeField(configuration, &Configuration::notchShapeInfo, notch);
                    // Read again so the second write builds on what the binding holds after the
                    // first one, not on the local copy.
                    notch = configuration.get().notchShapeInfo;
                    notch.trailing = info.trailing;
                    writeField(configuration, &Configuration::notchShapeInfo, notch);
                });
            }};
}

std::vector<MenuBarShapeBar> MenuBarShapePickerModel::bars() const {
    requireMainActor();
    const Configuration current = configuration_.get();
    const auto split = [&](ViewBinding<MenuBarSplitShapeInfo> info, double notchMargin) {
        const MenuBarSplitShapeInfo halves = info.get();
        // A negative notch margin counts as 0, so -3 and 0 give equal looks and no redraw.
        const double inner = std::max(notchMargin, 0.0);
        // Each half takes the outer margin of its own side and has the notch on its inner side.
        // With left 5, notch 3 and right 4, the leading bar has a gap of 5 before it and 3 after
        // it, and the trailing bar has 3 before it and 4 after it.
        return std::vector<MenuBarShapeBar>{
            {memberBinding(info, &MenuBarSplitShapeInfo::leading),
             {halves.leading, current.leftMargin, 0, inner, HorizontalEdge::trailing}},
            {memberBinding(info, &MenuBarSplitShapeInfo::trailing),
             {halves.trailing, 0, current.rightMargin, inner, HorizontalEdge::leading}},
        };
    };
    switch (current.shapeKind) {
    case MenuBarShapeKind::noShape:
        return {};
    case MenuBarShapeKind::full:
        return {{deferredFullInfo(),
                 {current.fullShapeInfo, current.leftMargin, current.rightMargin, 0, HorizontalEdge::trailing}}};
    case MenuBarShapeKind::split:
        return split(deferredSplitInfo(), 0);
    case MenuBarShapeKind::notch:
        return split(deferredNotchInfo(), current.notchMargin);
    }
    // Reached only by a value outside the enumerators, which is shown like no shape.
    return {};
}

std::vector<MenuBarMarginSlider> MenuBarShapePickerModel::sliders() const {
    requireMainActor();
    const MenuBarShapeKind shapeKind = currentKind();
    if (shapeKind == MenuBarShapeKind::noShape) return {};
    std::vector<MenuBarMarginSlider> sliders{{"Left margin", margin(&Configuration::leftMargin), false}};
    if (shapeKind == MenuBarShapeKind::notch) {
        sliders.push_back({"Notch margin", margin(&Configuration::notchMargin), false});
    }
    // Reversed, so the left and right sliders both grow inwards from their outer ends.
    sliders.push_back({"Right margin", margin(&Configuration::rightMargin), true});
    return sliders;
}

double MenuBarShapePickerModel::sliderSpacing() const {
    // A notch shape has three sliders and so two spaces of 8, 16 in all, which takes about the
    // same room as the single 17 between the two sliders of the other shapes.
    return currentKind() == MenuBarShapeKind::notch ? kNotchSliderSpacing : kSliderSpacing;
}

}  // namespace vell
