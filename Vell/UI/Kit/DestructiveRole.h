#pragma once

class QAbstractButton;

namespace vell {

// The button has the destructive role (a reset, a removal, a deletion): its title is drawn in the kit's destructive
// colour (LabelColors.h) in the value of its window's appearance, at each switch of it. Its other colours stay its
// window's. Main thread only.
void setDestructiveRole(QAbstractButton& button);

}  // namespace vell
