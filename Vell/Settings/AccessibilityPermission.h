#pragma once

#include "Vell/Settings/Permission.h"

namespace vell {

class StringCatalog;
class Workspace;

// Accessibility, which the application cannot work without: reading, clicking and moving other applications'
// menu-bar items. Checked and requested through the accessibility interface's trust check.
class AccessibilityPermission final : public Permission {
public:
    AccessibilityPermission(Workspace& workspace, const StringCatalog& strings);
};

}  // namespace vell
