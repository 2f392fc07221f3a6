#include "Vell/Input/KeyCode.h"

#include "Platform/Events/KeyboardLayout.h"

namespace vell {

std::string KeyCode::character() const { return asciiCapableLayoutCharacter(rawValue).value_or(""); }

}  // namespace vell
