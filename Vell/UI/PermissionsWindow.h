#pragma once

#include "Vell/UI/ZelWindow.h"

#include <memory>

namespace vell {

class PermissionsWindowModel;

// The window in which the application asks for its permissions, after the onboarding tour on a first launch:
// "PermissionsWindow", titled "Permissions", its content fixed at 608 by 480 points and reaching under the hidden
// title bar, whose close and minimise buttons it keeps (its zoom button greyed, as its size is fixed), in the colours
// of the system's appearance. The model must outlive the window.
std::unique_ptr<ZelWindow> makePermissionsWindow(PermissionsWindowModel& model);

}  // namespace vell
