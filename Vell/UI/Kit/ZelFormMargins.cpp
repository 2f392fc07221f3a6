#include "Vell/UI/Kit/ZelFormMargins.h"

namespace vell::zelForm {

namespace {

// The grouped form's own insets and the rows' readable width, which together make the readable form width.
constexpr double kFormInsets = 56;
constexpr double kReadableRowWidth = 680;
static_assert(kFormInsets + kReadableRowWidth == kReadableFormWidth);

}  // namespace

double horizontalMargin(double formWidth) {
    const double beyond = formWidth - kFormInsets - kReadableRowWidth;
    // A comparison with NaN is false, so a width that is not a number gives no margin.
    return beyond > 0 ? beyond / 2 : 0;
}

}  // namespace vell::zelForm
