#pragma once

namespace vell {

// Whether a process exists, as a signal 0 sent to it tells: it does, it does not, or it does but may not be
// signalled by the caller.
enum class ProcessLiveness { alive, gone, notPermitted };

}  // namespace vell
