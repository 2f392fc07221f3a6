/*
 * Searches a menu's own actions, without entering submenus; the first match wins.
 */
#include "tests/Support/QtMenuActions.h"

#include <gtest/gtest.h>

namespace vell::test {

QAction* actionTitled(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        // "Copy\tCtrl+C" is compared as "Copy".
        if (action->text().section('\t', 0, 0) == title) return action;
    }
    ADD_FAILURE() << "no action " << title.toStdString();
    return nullptr;
}

}  // namespace vell::test
