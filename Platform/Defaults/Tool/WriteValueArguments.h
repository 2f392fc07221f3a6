#pragma once

#include "Platform/Defaults/PlistValue.h"

#include <span>
#include <string>

namespace vell {

// The value arguments of `defaults write`:
//   text                        a string
//   -string text | -bool b | -boolean b | -int n | -integer n | -float x | -data hex
//   -array element ...          each element a text or a type flag and its text
//   -dict key element ...
// Booleans are true/false, yes/no or 1/0 in any case; integers lie from -2^63 to 2^64 - 1; data is hexadecimal
// digits.
// Throws std::invalid_argument saying what is wrong.
PlistValue parseWriteValue(std::span<const std::string> arguments);

}  // namespace vell
