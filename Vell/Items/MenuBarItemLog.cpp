/*
 * Creates one logger on first use and returns that same instance afterwards.
 */
#include "Vell/Items/MenuBarItemLog.h"

namespace vell {

const DiagLog& menuBarItemLog() {
    static const DiagLog log("MenuBarItem");
    return log;
}

}  // namespace vell
