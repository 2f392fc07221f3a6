#pragma once

namespace vell::zelForm {

// The widest a form's rows grow: what a form this wide gives them once its own insets (56 points) are taken.
inline constexpr double kReadableFormWidth = 736;

// Each horizontal margin of a form `formWidth` points wide: half of what it has beyond the readable width, so that
// a wide window centres rows that never grow wider; 0 at or below that width and for a width that is not a number.
double horizontalMargin(double formWidth);

}  // namespace vell::zelForm
