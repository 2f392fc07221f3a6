/*
 * Derives the areas beside a display's notch from its frame, and looks up its spaces. The areas
 * are computed on each call, so they follow changes to the frame.
 */
#include "Simulator/Model/Display.h"

#include <algorithm>

namespace vell::sim {

std::optional<Rect> Display::notchFrame() const {
    if (!notch) return std::nullopt;
    return makeRect(frame.midX() - notch->width / 2, frame.minY(), notch->width, notch->height);
}

// With a frame from x 0 to 1512 and a notch 200 wide, the notch spans 656 to 856 and each strip is
// 656 wide.
std::optional<Rect> Display::auxiliaryTopLeftArea() const {
    const auto housing = notchFrame();
    if (!housing) return std::nullopt;
    return makeRect(frame.minX(), frame.minY(), housing->minX() - frame.minX(), housing->height());
}

std::optional<Rect> Display::auxiliaryTopRightArea() const {
    const auto housing = notchFrame();
    if (!housing) return std::nullopt;
    return makeRect(housing->maxX(), frame.minY(), frame.maxX() - housing->maxX(), housing->height());
}

double Display::statusAreaMinX() const {
    const auto housing = notchFrame();
    return housing ? housing->maxX() : frame.minX();
}

// Null for an unknown id; the pointer lasts only until `spaces` changes.
const Space* Display::space(SpaceID id) const {
    const auto found = std::find_if(spaces.begin(), spaces.end(), [&](const Space& s) { return s.id == id; });
    return found == spaces.end() ? nullptr : &*found;
}

bool Display::isInFullScreenSpace() const {
    const Space* current = space(currentSpace);
    return current && current->kind == SpaceKind::fullScreen;
}

}  // namespace vell::sim
