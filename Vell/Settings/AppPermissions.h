#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Shared/Diagnostics/DiagLog.h"
#include "Vell/Settings/AccessibilityPermission.h"
#include "Vell/Settings/PermissionsManaging.h"
#include "Vell/Settings/ScreenRecordingPermission.h"

namespace vell {

// The application's two permissions and where they stand together. Made once, when the application state is
// made; from then on every change of a permission moves permissionsState, which observers hear only on a real
// change. Both permissions poll from the moment they exist until they are granted or stopAllChecks runs.
// Main thread only. Logs under "Permissions".
class AppPermissions final : public PermissionsManaging {
public:
    AppPermissions(ScreenCapture& screenCapture, Workspace& workspace, const StringCatalog& strings,
                   DiagLog log = DiagLog("Permissions"));
    AppPermissions(const AppPermissions&) = delete;
    AppPermissions& operator=(const AppPermissions&) = delete;

    AccessibilityPermission& accessibility() { return accessibility_; }
    ScreenRecordingPermission& screenRecording() { return screenRecording_; }

    PermissionsState permissionsState() const override { return permissionsState_.get(); }
    const Observable<PermissionsState>& permissionsStateObservable() const { return permissionsState_; }
    // Accessibility, then Screen Recording; a new list on every call.
    std::vector<Permission*> allPermissions() override;

    void updatePermissionsState();
    void stopAllChecks();

private:
    const DiagLog diagLog_;
    AccessibilityPermission accessibility_;
    ScreenRecordingPermission screenRecording_;
    Observable<PermissionsState> permissionsState_{PermissionsState::missing};
};

}  // namespace vell
