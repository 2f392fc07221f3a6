#pragma once

#include "Platform/Log/SystemLogger.h"

namespace vell::lorvick {

// The library's log: the system log under the subsystem and category "Lorvick", never the diagnostic file.
inline const SystemLogger& lorvickLog() {
    static const SystemLogger logger("Lorvick", "Lorvick");
    return logger;
}

}  // namespace vell::lorvick
