/*
 * Supplies the permissions step with localized texts and with state read from AppPermissions. The
 * texts are built once, at construction, while the cards, the permissions state and the continue
 * button are worked out again at each call. The cards are plain pointers to the permissions
 * AppPermissions hands out, and a grant acts on the one it is given.
 */
#include "Vell/UI/PermissionsStepModel.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/Settings/AppPermissions.h"

namespace vell {

PermissionsStepModel::PermissionsStepModel(AppPermissions& permissions, std::string_view appDisplayName)
    : permissions_(permissions),
      texts_{.title = localized("Enable Permissions"),
             .subtitle = formatLocalized(localized("Almost there! %@ needs the permissions below to manage your menu bar."),
                                         appDisplayName),
             .privacyNote = localized("Your data stays on your Mac — nothing is ever collected or shared.")} {
    requireMainActor();
}

std::vector<Permission*> PermissionsStepModel::cards() const {
    return {&permissions_.accessibility(), &permissions_.screenRecording()};
}

PermissionsState PermissionsStepModel::permissionsState() const { return permissions_.permissionsState(); }

PermissionsStepModel::ContinueButton PermissionsStepModel::continueButton(PermissionsState state) {
    // Only `missing` holds the person back; `hasRequired` lets them go on, under a label that
    // names the limited mode.
    switch (state) {
        case PermissionsState::missing: return {localized("Continue"), false};
        case PermissionsState::hasAll: return {localized("Continue"), true};
        case PermissionsState::hasRequired: return {localized("Continue in Limited Mode"), true};
    }
    // Reached only by a value outside the enumerators, which gets the disabled button.
    return {localized("Continue"), false};
}

std::string PermissionsStepModel::statusText(bool granted) {
    return granted ? localized("Permission Granted") : localized("Grant Permission");
}

void PermissionsStepModel::grant(Permission& permission) { permission.performRequest(); }

}  // namespace vell
