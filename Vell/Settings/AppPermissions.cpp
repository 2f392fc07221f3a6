/*
 * Folds the grants of the two permissions into one observable state. Each permission reports a
 * change through a callback, and every report recomputes the state from both, so no partial result
 * is carried over.
 */
#include "Vell/Settings/AppPermissions.h"

#include "Platform/Concurrency/MainActor.h"

#include <algorithm>

namespace vell {

namespace {

// All granted gives hasAll. An optional one lacking gives hasRequired, and a required one lacking
// gives missing, whatever else is granted. An empty list would count as hasAll.
PermissionsState stateOf(const std::vector<Permission*>& permissions) {
    const auto granted = [](const Permission* permission) { return permission->hasPermission(); };
    if (std::all_of(permissions.begin(), permissions.end(), granted)) return PermissionsState::hasAll;
    const bool requiredGranted = std::all_of(permissions.begin(), permissions.end(), [&](const Permission* permission) {
        return !permission->isRequired() || granted(permission);
    });
    return requiredGranted ? PermissionsState::hasRequired : PermissionsState::missing;
}

}  // namespace

AppPermissions::AppPermissions(ScreenCapture& screenCapture, Workspace& workspace, const StringCatalog& strings,
                               DiagLog log)
    : diagLog_(std::move(log)), accessibility_(workspace, strings), screenRecording_(screenCapture, workspace, strings) {
    requireMainActor();
    // The state starts as missing, so it is computed once here; the callbacks set below report
    // only later changes.
    updatePermissionsState();
    // The permissions are members, so they never outlive the object their callbacks point at.
    accessibility_.setOnChange([this] { updatePermissionsState(); });
    screenRecording_.setOnChange([this] { updatePermissionsState(); });
}

// The pointers lead to members and must not be deleted or kept beyond this object.
std::vector<Permission*> AppPermissions::allPermissions() {
    requireMainActor();
    return {&accessibility_, &screenRecording_};
}

// The property itself tells observers only of a real change.
void AppPermissions::updatePermissionsState() {
    requireMainActor();
    permissionsState_.set(stateOf(allPermissions()));
}

// Stops the polling without recomputing the state, which keeps its last value.
void AppPermissions::stopAllChecks() {
    requireMainActor();
    diagLog_.info("Stopping all permissions checks");
    accessibility_.stopCheck();
    screenRecording_.stopCheck();
}

}  // namespace vell
