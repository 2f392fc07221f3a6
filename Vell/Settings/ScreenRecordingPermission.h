#pragma once

#include "Vell/Settings/Permission.h"

namespace vell {

class ScreenCapture;
class StringCatalog;
class Workspace;

// Screen Recording, which the application can do without: item images, menu-bar colours and the visual search.
// Checked and requested through the application's screen capture, which must outlive it.
class ScreenRecordingPermission final : public Permission {
public:
    ScreenRecordingPermission(ScreenCapture& screenCapture, Workspace& workspace, const StringCatalog& strings);
};

}  // namespace vell
