#pragma once

namespace vell {

// Whether an application shows in the Dock and may own the menu bar.
enum class ActivationPolicy { regular, accessory, prohibited };

}  // namespace vell
