#include "Vell/Settings/ScreenRecordingPermission.h"

#include "Vell/Foundation/ScreenCapture.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Settings/PermissionKind.h"

namespace vell {

namespace {

Permission::Kind screenRecordingKind(ScreenCapture& screenCapture, Workspace& workspace, const StringCatalog& strings) {
    return {
        .title = strings.localizedString("Screen Recording"),
        .iconName = "record.circle",
        .iconColor = CGColor{ColorSpace::sRGB, {1.0, 0.231, 0.188, 1.0}},  // the system's red
        .details = localizedTexts(strings, {"Show live previews of your menu bar items.",
                                            "Sample colors from the menu bar to adjust its tint and appearance.",
                                            "Find menu bar items visually when searching."}),
        .isRequired = false,
        .settingsURL = URL::parse("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"),
        .check = [&screenCapture] { return screenCapture.checkPermissions(); },
        .request = [&screenCapture] { screenCapture.requestPermissions(); },
        .openSettings = openWithWorkspace(workspace),
    };
}

}  // namespace

ScreenRecordingPermission::ScreenRecordingPermission(ScreenCapture& screenCapture, Workspace& workspace,
                                                     const StringCatalog& strings)
    : Permission(screenRecordingKind(screenCapture, workspace, strings)) {}

}  // namespace vell
