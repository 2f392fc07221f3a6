#include "Vell/Input/KeyCode.h"

#include "Platform/Events/Keyboard.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"

#include <limits>
#include <utility>

namespace vell {

std::string KeyCode::character() const {
    if (!std::in_range<std::uint16_t>(rawValue)) return "";
    return PlatformBinding::platform().keyboard().asciiCapableLayoutCharacter(static_cast<std::uint16_t>(rawValue)).value_or("");
}

}  // namespace vell
