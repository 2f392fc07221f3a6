#pragma once

#include <QWidget>

#include <string_view>

namespace vell {

// The application's window whose identifier (its object name) is exactly `identifier`; none when no window
// has it. Windows without an identifier never match. Identifiers name one window each: Qt keeps no order
// among top-level windows to choose by. Main actor.
QWidget* windowWithIdentifier(std::string_view identifier);

}  // namespace vell
