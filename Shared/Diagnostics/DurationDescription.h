#pragma once

#include "Platform/Concurrency/Clock.h"

#include <string>

namespace vell {

// A duration as log lines write it: a decimal number of seconds and the word, "1.0 seconds", "0.25 seconds".
std::string durationDescription(Duration duration);
// A duration in whole milliseconds, truncated toward zero, without a unit: "250".
std::string wholeMilliseconds(Duration duration);

}  // namespace vell
