/*
 * Builds separator entries, disabled so that key equivalent searches pass over them.
 */
#include "Platform/AppKit/MenuItem.h"

namespace vell {

MenuItem MenuItem::separator() {
    MenuItem item;
    item.isSeparatorItem = true;
    item.isEnabled = false;
    return item;
}

}  // namespace vell
