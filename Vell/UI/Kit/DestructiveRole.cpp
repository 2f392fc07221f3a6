#include "Vell/UI/Kit/DestructiveRole.h"

#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/LabelColors.h"

#include <QAbstractButton>
#include <QPalette>

namespace vell {

void setDestructiveRole(QAbstractButton& button) {
    followWindowAppearance(button, "destructiveRole", [&button](bool dark) {
        // Only the title's role is the button's own, so that the rest keeps following the window's palette.
        QPalette palette = button.palette();
        palette.setColor(QPalette::ButtonText, labelColors::inAppearance(labelColors::destructive, dark));
        button.setPalette(palette);
    });
}

}  // namespace vell
