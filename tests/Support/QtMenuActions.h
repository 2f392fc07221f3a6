#pragma once

#include <QAction>
#include <QMenu>

namespace vell::test {

// The action of `menu` whose text is `title`; null, after failing the test, when there is none.
QAction* actionTitled(QMenu& menu, const QString& title);

}  // namespace vell::test
