/*
 * Relays a location manager's reports into one remembered coordinate. Starting and stopping set
 * the flag that decides whether an authorization change matters.
 */
#include "Vell/Automation/LocationProvider.h"

#include "Platform/Concurrency/MainActor.h"

namespace vell {

LocationProvider::LocationProvider(LocationServices& services) : manager_(services.makeManager()) {
    requireMainActor();
    manager_->setDelegate(this);
    manager_->setDesiredAccuracy(kLocationAccuracyHundredMeters);
}

// The manager holds this object as its delegate, so the link is cut before the members are
// destroyed.
LocationProvider::~LocationProvider() { manager_->setDelegate(nullptr); }

void LocationProvider::startUpdates() {
    requireMainActor();
    // Set before the manager starts, so that an authorization change reported during the start is
    // not ignored.
    isUpdating_ = true;
    manager_->startUpdatingLocation();
}

void LocationProvider::stopUpdates() {
    requireMainActor();
    isUpdating_ = false;
    manager_->stopUpdatingLocation();
    currentLocation_.reset();
}

void LocationProvider::didUpdateLocations(const std::vector<LocationCoordinate>& locations) {
    // The last entry of a batch wins; an empty batch clears the remembered location.
    currentLocation_ = locations.empty() ? std::nullopt : std::optional(locations.back());
}

void LocationProvider::didChangeAuthorization() {
    if (!isUpdating_) return;
    // Also while the prompt is still open: updates come back only with the monitor's next start of them.
    if (manager_->authorizationStatus() == LocationAuthorizationStatus::authorized) {
        manager_->startUpdatingLocation();
    } else {
        stopUpdates();
    }
}

}  // namespace vell
