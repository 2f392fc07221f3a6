#pragma once

#include "Shared/Diagnostics/DiagLog.h"

namespace vell::SettingsURIHandler {

// The settings URL scheme's logger, category "SettingsURIHandler".
inline const DiagLog& diagLog() {
    static const DiagLog log("SettingsURIHandler");
    return log;
}

}  // namespace vell::SettingsURIHandler
