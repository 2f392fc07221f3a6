/*
 * Makes a flat line without a parent, which the caller has to place or delete.
 */
#include "Vell/UI/Kit/SettingsDivider.h"

#include <QFrame>

namespace vell {

QFrame* makeSettingsDivider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

}  // namespace vell
