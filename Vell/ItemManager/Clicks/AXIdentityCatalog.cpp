/*
 * Collects the frames and labels of menu-bar item elements from the accessibility tree, and
 * matches a given frame to one of them. One CatalogueWalk serves all applications of a read, so
 * its limits on visits and time hold for the whole read and not per application. The matching
 * works on the collected list alone and makes no accessibility calls.
 */
#include "Vell/ItemManager/Clicks/AXIdentityCatalog.h"

#include "Platform/Concurrency/Clock.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/UIElement.h"
#include "Vell/ItemManager/Clicks/ItemAccessibility.h"

#include <algorithm>
#include <chrono>

namespace vell::AXIdentityCatalog {

namespace {

// An empty rectangle counts as 0, which makes qualifyingOverlap refuse it.
double area(const Rect& rect) { return rect.isEmpty() ? 0 : rect.width() * rect.height(); }

double intersectionArea(const Rect& a, const Rect& b) {
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Both sides must be positive: frames apart in both directions give two negative numbers,
    // whose product would look like an overlap.
    return width > 0 && height > 0 ? width * height : 0;
}

// The overlap of the two frames when it covers more than half of the smaller one, else 0.
double qualifyingOverlap(const Rect& a, const Rect& b) {
    // Two frames 20 high, one from 0 to 20 and one from 8 to 38, share 240 of the smaller area of
    // 400 and qualify; with the second from 10 to 40 they share 200, exactly half, and do not.
    const double overlap = intersectionArea(a, b);
    const double smaller = std::min(area(a), area(b));
    return overlap > 0 && smaller > 0 && overlap > smaller / 2 ? overlap : 0;
}

using lorvick::UIElement;

constexpr Duration kReadDeadline = std::chrono::milliseconds(500);
constexpr int kDeepestLevel = 6;
constexpr int kMaximumVisits = 512;

std::optional<AXItemIdentity> identityOf(const UIElement& element) {
    const auto frame = element.attribute<Rect>("AXFrame");
    if (!frame) return std::nullopt;
    return AXItemIdentity{element.attribute<std::string>("AXIdentifier"), element.attribute<std::string>("AXTitle"),
                          element.attribute<std::string>("AXHelp"), *frame};
}

// One catalogue read: its budget of visits and time, and what it found so far.
class CatalogueWalk {
public:
    bool canVisit() const { return visits_ < kMaximumVisits && ContinuousClock::now() <= deadline_; }

    void walk(const UIElement& element, int level) {
        if (level > kDeepestLevel || !canVisit()) return;
        ++visits_;
        element.setMessagingTimeoutIgnoringFailure(ItemAccessibility::kMessagingTimeoutSeconds);
        std::vector<UIElement> children;
        try {
            // An element without a frame adds nothing itself, but its children are still visited.
            // An identity added here stays even when reading the children fails.
            if (auto identity = identityOf(element)) found_.push_back(std::move(*identity));
            // The deepest level is recorded, but its children are not even asked for.
            if (level == kDeepestLevel) return;
            children = element.arrayAttribute<UIElement>("AXChildren").value_or(std::vector<UIElement>{});
        } catch (const lorvick::AXError&) {
            return;  // an element that does not answer, or answers nonsense, gives nothing more
        }
        for (const UIElement& child : children) {
            // Ends the loop once the budget is spent, which a child's subtree may have done.
            if (!canVisit()) return;
            walk(child, level + 1);
        }
    }

    std::vector<AXItemIdentity> found() && { return std::move(found_); }

private:
    // Fixed when the walk is constructed, so the time spent asking applications for their extras
    // menu bar counts as well.
    const ContinuousInstant deadline_ = ContinuousClock::now() + kReadDeadline;
    int visits_ = 0;
    std::vector<AXItemIdentity> found_;
};

}  // namespace

std::vector<AXItemIdentity> identities(std::span<const RunningApplication> applications) {
    CatalogueWalk walk;
    for (const RunningApplication& application : applications) {
        if (!walk.canVisit()) break;
        const auto element = UIElement::forRunningApplication(application);
        if (!element) continue;
        element->setMessagingTimeoutIgnoringFailure(ItemAccessibility::kMessagingTimeoutSeconds);
        std::optional<UIElement> extrasMenuBar;
        try {
            extrasMenuBar = element->attribute<UIElement>("AXExtrasMenuBar");
        } catch (const lorvick::AXError&) {
            continue;  // an application that does not answer is left out
        }
        // The extras menu bar is level 0 and yields an identity of its own if it has a frame.
        if (extrasMenuBar) walk.walk(*extrasMenuBar, 0);
    }
    return std::move(walk).found();
}

std::optional<AXItemIdentity> bestIdentity(const Rect& frame, std::span<const AXItemIdentity> identities) {
    const AXItemIdentity* best = nullptr;
    double bestOverlap = 0;
    double runnerUpOverlap = 0;
    for (const AXItemIdentity& identity : identities) {
        const double overlap = qualifyingOverlap(frame, identity.frame);
        if (overlap <= 0) continue;
        if (overlap > bestOverlap) {
            runnerUpOverlap = bestOverlap;
            bestOverlap = overlap;
            best = &identity;
        } else if (overlap > runnerUpOverlap) {
            runnerUpOverlap = overlap;
        }
    }
    // An equal overlap never replaces the best but becomes the runner-up, so overlaps of 200 and
    // 200 give none. A later 300 breaks that tie, leaving 200 as runner-up.
    if (!best || runnerUpOverlap == bestOverlap) return std::nullopt;
    return *best;
}

}  // namespace vell::AXIdentityCatalog
