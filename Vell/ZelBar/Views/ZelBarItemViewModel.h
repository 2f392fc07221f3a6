#pragma once

#include "Platform/Concurrency/Clock.h"
#include "Platform/Geometry/Geometry.h"
#include "Vell/ZelBar/Views/VellBarBorderShape.h"
#include "Vell/ZelBar/Views/ZelBarItemPicture.h"
#include "Vell/ZelBar/ZelBarItemActions.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vell {

// What one item of the Zel bar shows and does, without a display: its picture in a frame of the drawn size; behind
// it a highlight 3 points shorter at top and bottom, black on a light bar and white otherwise, that fades in to 0.15
// while the pointer is over the item and out again, eased over 0.15 s, its corners following the bar's (half the
// menu bar's height round on a rounded bar, a quarter of it continuous otherwise, 4 points without a known
// height); the tooltip's text, the item's display name after its delay; and the accessibility element named after
// the item whose "left click" and "right click" run the same operations as the mouse. Times are the continuous
// clock's, so tests move them in virtual time. Main thread only.
class ZelBarItemViewModel {
public:
    static constexpr double kHighlightInset = 3;
    static constexpr double kHoverOpacity = 0.15;
    static constexpr Duration kHoverFade = std::chrono::milliseconds(150);
    // The highlight's corner radius while the menu bar's height is unknown.
    static constexpr double kUnknownHeightCornerRadius = 4;
    static constexpr std::array<std::string_view, 2> kAccessibilityActions = {"left click", "right click"};

    // What the content view decides for every item of the bar.
    struct BarContext {
        // The menu bar's height on the bar's screen; none when it is not known to be positive.
        std::optional<double> maxHeight;
        bool hasRoundedShape = false;
        double tooltipDelay = 0.5;
        bool isLightBackground = false;
    };

    using Actions = ZelBarItemActions;

    struct Highlight {
        Rect rect;  // in the item's frame, y down
        double cornerRadius = 0;
        VellBarBorderShape::CornerStyle cornerStyle = VellBarBorderShape::CornerStyle::continuous;
        bool isBlack = false;

        bool operator==(const Highlight&) const = default;
    };

    ZelBarItemViewModel(ZelBarItemPicture picture, std::string displayName, BarContext bar, Actions actions);

    const ZelBarItemPicture& picture() const { return picture_; }
    const BarContext& bar() const { return bar_; }
    // The frame the picture is drawn in, which also takes the pointer, transparent parts included.
    Size frameSize() const { return picture_.drawnSize(bar_.maxHeight); }
    Highlight highlight() const;

    void setHovered(bool hovered, ContinuousInstant now);
    bool isHovered() const { return hovered_; }
    double highlightOpacity(ContinuousInstant now) const;
    bool isHighlightFading(ContinuousInstant now) const;

    // The tooltip's and the accessibility element's text; a new name comes with the next update.
    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string name) { displayName_ = std::move(name); }
    double tooltipDelay() const { return bar_.tooltipDelay; }

    const Actions& actions() const { return actions_; }
    // Runs the named accessibility action; false for a name the element does not offer.
    bool performAccessibilityAction(std::string_view name) const;

private:
    double targetOpacity() const { return hovered_ ? kHoverOpacity : 0; }

    const ZelBarItemPicture picture_;
    std::string displayName_;
    const BarContext bar_;
    const Actions actions_;
    bool hovered_ = false;
    double fadeFrom_ = 0;
    std::optional<ContinuousInstant> fadeStart_;
};

}  // namespace vell
