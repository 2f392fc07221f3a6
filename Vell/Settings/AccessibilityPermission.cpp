/*
 * Builds the description of the accessibility permission, with its texts, trust check, request and
 * way to the system's settings, and hands it to the Permission base. Nothing is kept here beyond
 * what the base holds.
 */
#include "Vell/Settings/AccessibilityPermission.h"

#include "Shared/Lorvick/CheckIsProcessTrusted.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Settings/PermissionKind.h"

namespace vell {

namespace {

// Check and request call the same trust function with opposite flags. The request drops the
// answer, so a grant shows only through a later check. The texts are looked up once, when the kind
// is built.
Permission::Kind accessibilityKind(Workspace& workspace, const StringCatalog& strings) {
    return {
        .title = strings.localizedString("Accessibility"),
        .iconName = "accessibility",
        .iconColor = CGColor{ColorSpace::sRGB, {0.0, 0.478, 1.0, 1.0}},  // the system's blue
        .details = localizedTexts(strings, {"Detect the menu bar items on your Mac and where they're positioned.",
                                            "Move menu bar items to rearrange or hide them.",
                                            "Click menu bar items on your behalf, such as when using the search bar."}),
        .isRequired = true,
        .settingsURL = URL::parse("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"),
        .check = [] { return lorvick::checkIsProcessTrusted(false); },
        .request = [] { lorvick::checkIsProcessTrusted(true); },
        .openSettings = openWithWorkspace(workspace),
    };
}

}  // namespace

AccessibilityPermission::AccessibilityPermission(Workspace& workspace, const StringCatalog& strings)
    : Permission(accessibilityKind(workspace, strings)) {}

}  // namespace vell
