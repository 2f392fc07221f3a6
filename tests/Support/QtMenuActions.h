#pragma once

#include <QAction>
#include <QMenu>

namespace vell::test {

// The action of `menu` whose title is `title` (its text before the tab that sets off a key equivalent); null, after failing the test, when there is none.
QAction* actionTitled(QMenu& menu, const QString& title);

}  // namespace vell::test
