/*
 * Measures the width still free between the notch and Control Center's icon. The right boundary is
 * found first, because both the test for standing in the room and the final subtraction depend on
 * it. One pass over the items then passes over those a profile may move, which are the ones to be
 * fitted in, and sums the widths of the others that take room. Nothing is kept between calls.
 */
#include "Vell/ItemManager/Layout/NotchOverflowBudget.h"

#include "Platform/Screens/Screen.h"
#include "Shared/Diagnostics/DoubleDescription.h"
#include "Vell/ItemManager/Layout/LayoutSolver+ItemLookup.h"

#include <algorithm>

namespace vell {

namespace {

// Kept free right of the notch, so that the first item does not touch it.
constexpr double kFreeRoomRightOfNotch = 24;

// Indicators the system shows for a while (camera, microphone, screen recording, game mode): matched by
// namespace and title alone, they never count as taking room.
bool isTransientIndicator(const MenuBarItemTag& tag) {
    const MenuBarItemTag* indicators[] = {&MenuBarItemTag::audioVideoModule(), &MenuBarItemTag::faceTime(),
                                          &MenuBarItemTag::screenCaptureSlot(), &MenuBarItemTag::gamePolicySlot()};
    return std::ranges::any_of(indicators, [&](const MenuBarItemTag* indicator) {
        return tag.namespace_ == indicator->namespace_ && tag.title == indicator->title;
    });
}

// Both edges must lie within the room. With the notch ending at 800 and the boundary at 1400, an
// item from 790 to 820 counts for nothing, while one from 800 to 830 takes its 30 points.
bool takesRoomRightOfNotch(const MenuBarItem& item, double notchMaxX, double rightBoundary) {
    const bool isWithin = item.bounds.minX() >= notchMaxX && item.bounds.maxX() <= rightBoundary;
    const bool isOwnerlessControlCenterItem =
        item.tag.namespace_ == MenuBarItemTag::Namespace::controlCenter() && !item.sourcePID;
    return isWithin && !isTransientIndicator(item.tag) && !item.isResolvedControlCenterGenericItem() &&
           !isOwnerlessControlCenterItem;
}

}  // namespace

double NotchOverflowBudget::rightBoundaryOf(std::span<const MenuBarItem> items, const Screen& screen) {
    const MenuBarItem* controlCenter = MenuBarItem::first(MenuBarItemTag::bentoBox(), items);
    return controlCenter ? controlCenter->bounds.minX() : screen.frame.maxX();
}

NotchOverflowBudget NotchOverflowBudget::measure(std::span<const MenuBarItem> items, const Screen& screen,
                                                 int spacingOffset, const Rect& notch) {
    const double rightBoundary = rightBoundaryOf(items, screen);
    const double notchMaxX = notch.maxX();
    // The floor keeps the reported spacing from going negative: an offset of 4 gives 20, an offset
    // of -20 gives 0.
    const double userSpacing = std::max(0.0, static_cast<double>(spacingOffset) + 16);
    std::int64_t unmanagedCount = 0;
    double unmanagedFootprint = 0;
    std::string breakdown;
    for (const MenuBarItem& item : items) {
        if (LayoutSolver::isEligibleForProfileMove(item) || !takesRoomRightOfNotch(item, notchMaxX, rightBoundary)) {
            continue;
        }
        ++unmanagedCount;
        unmanagedFootprint += item.bounds.width();
        if (!breakdown.empty()) breakdown += ", ";
        breakdown += item.tag.tagIdentifier() + "=" + doubleDescription(item.bounds.width());
    }
    // With the boundary at 1400, the notch ending at 800 and 70 points of unmanaged items this
    // gives 1400 - 824 - 70 = 506. The result is not clamped, so a negative value tells by how
    // much the room is overdrawn.
    const double availableWidth = rightBoundary - (notchMaxX + kFreeRoomRightOfNotch) - unmanagedFootprint;
    const std::string summary =
        "screen.maxX=" + doubleDescription(screen.frame.maxX()) + " notch=[" + doubleDescription(notch.minX()) +
        "\u2026" + doubleDescription(notchMaxX) + "] rightBoundary=" + doubleDescription(rightBoundary) +
        " availableWidth=" + doubleDescription(availableWidth) + " userSpacing=" + doubleDescription(userSpacing) +
        " unmanagedCount=" + std::to_string(unmanagedCount) +
        " unmanagedFootprint=" + doubleDescription(unmanagedFootprint) + " unmanagedBreakdown=[" +
        breakdown + "]";
    // The order must follow the struct's fields: the last two are both doubles, so swapping them
    // would still compile.
    return {summary, availableWidth, rightBoundary};
}

}  // namespace vell
