#pragma once

namespace vell {

// The choices of the menu-bar appearance. Raw values are the stored form, so they never change.

enum class MenuBarShapeKind { noShape = 0, full = 1, split = 2, notch = 3 };

enum class MenuBarEndCap { square = 0, round = 1 };

enum class MenuBarTintKind { noTint = 0, solid = 1, gradient = 2, glass = 3, adaptive = 4, adaptiveGradient = 5 };

enum class MenuBarBackgroundKind { none = 0, solid = 1, gradient = 2, glass = 3, adaptive = 4 };

enum class MenuBarGlassStyle { regular = 0, clear = 1 };

}  // namespace vell
