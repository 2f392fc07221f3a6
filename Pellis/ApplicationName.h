#pragma once

#include "Platform/Workspace/RunningApplication.h"

#include <string>
#include <string_view>

namespace vell::Pellis {

// An application as the service's log lines name it: its bundle identifier, else its localized name, else
// `fallbackPrefix` followed by its process identifier ("pid 80012", "pid=80012").
std::string applicationName(const RunningApplication& application, std::string_view fallbackPrefix);

}  // namespace vell::Pellis
