// A stored search-panel position as a property list: whatever reads as a rectangle places the panel inside the
// visible frame at its content's size (its lower-left corner when it is larger), and writes back as read.
#include "Platform/Defaults/PlistCoding.h"
#include "Vell/Search/SearchPanelPlacement.h"
#include "fuzz/Support/FuzzInput.h"

#include <cmath>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = decodePlist(fuzz::textOf(data, size));
    if (!value) return 0;
    const std::optional<Rect> stored = searchPanelRect(*value);
    if (!stored) return 0;
    const Rect visible = makeRect(1512, 70, 1920, 1000);
    const Rect frame = searchPanelFrame(visible, Size{600, 400}, stored);
    fuzz::require(std::isfinite(frame.minX()) && std::isfinite(frame.minY()), "a finite origin");
    fuzz::require(frame.size == (Size{600, 400}), "the content's size");
    fuzz::require(visible.contains(frame), "inside the visible frame");
    const Rect readBack = *searchPanelRect(storedSearchPanelFrame(Rect{{visible.minX() + stored->minX(),
                                                                         visible.minY() + stored->minY()},
                                                                        stored->size},
                                                                   visible));
    fuzz::require(std::abs(readBack.minX() - stored->minX()) <= 1e-6 * (1 + std::abs(stored->minX())),
                  "the origin reads back");
    return 0;
}
