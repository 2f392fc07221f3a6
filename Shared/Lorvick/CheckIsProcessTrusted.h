#pragma once

namespace vell::lorvick {

// Whether this process is trusted to use the accessibility interface; with `prompt`, the platform may ask the
// user to allow it.
bool checkIsProcessTrusted(bool prompt);

}  // namespace vell::lorvick
