#pragma once

// The declaration only: the whole library costs each includer seconds of compiling. Code that builds or
// reads an XPCMessage includes "Platform/Coding/Json.h" itself.
#include <nlohmann/json_fwd.hpp>

namespace vell {

// A message between the application and one of its services: a keyed container (a JSON object) of texts,
// numbers, booleans, nulls, lists, nested containers and byte buffers (XPCMessage::binary). Integers keep all
// 64 bits, signed or unsigned; byte buffers keep every byte.
using XPCMessage = nlohmann::json;

}  // namespace vell
