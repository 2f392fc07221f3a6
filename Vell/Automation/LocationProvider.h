#pragma once

#include "Platform/System/Location.h"

#include <memory>
#include <optional>
#include <vector>

namespace vell {

// One location manager for the system-state monitor: keeps the last location reported so that each polled
// refresh can copy it, and stops the updates when the authorization is lost while they run. It never restarts
// them itself; the monitor starts and stops them. Main thread only.
class LocationProvider final : private LocationManagerDelegate {
public:
    // Asks for nothing and starts nothing; the manager locates to within a hundred metres once started.
    explicit LocationProvider(LocationServices& services);
    ~LocationProvider() override;
    LocationProvider(const LocationProvider&) = delete;
    LocationProvider& operator=(const LocationProvider&) = delete;

    LocationManager& manager() { return *manager_; }
    const std::optional<LocationCoordinate>& currentLocation() const { return currentLocation_; }
    bool isUpdating() const { return isUpdating_; }

    void startUpdates();
    // Also forgets the last location.
    void stopUpdates();

private:
    void didUpdateLocations(const std::vector<LocationCoordinate>& locations) override;
    void didChangeAuthorization() override;
    // The last location stays.
    void didFailWithError(int) override {}

    const std::unique_ptr<LocationManager> manager_;
    std::optional<LocationCoordinate> currentLocation_;
    bool isUpdating_ = false;
};

}  // namespace vell
