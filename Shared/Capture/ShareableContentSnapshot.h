#pragma once

#include "Platform/ScreenCapture/ShareableContent.h"

namespace vell {

// The displays, applications' windows and their frames that screen capture reported at fetch time.
struct ShareableContentSnapshot {
    ShareableContent content;
};

}  // namespace vell
