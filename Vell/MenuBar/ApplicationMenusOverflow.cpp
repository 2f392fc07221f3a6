/*
 * Tells whether the shown section needs more width than is left beside the application menus, both
 * measured from the menus' right edge.
 */
#include "Vell/MenuBar/ApplicationMenusOverflow.h"

namespace vell {

bool applicationMenusOverflow(const ApplicationMenusOverflowInputs& inputs) {
    const double menusEnd = inputs.applicationMenuFrame.maxX();
    const double needed = inputs.referenceControlItem.minX() + inputs.sectionWidth - menusEnd;
    double room = inputs.visibleMaxX - menusEnd;
    if (inputs.notchArea && menusEnd > inputs.notchArea->minX()) {
        // The second term is negative here, so the room shrinks by the notch's width: visible edge
        // 1500, notch 650 to 850 and menus to 700 give 650 - 50 = 600.
        room = (inputs.visibleMaxX - inputs.notchArea->maxX()) + (inputs.notchArea->minX() - menusEnd);
    }
    return needed > room;
}

}  // namespace vell
