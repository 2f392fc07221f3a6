#pragma once

#include <memory>
#include <vector>

namespace vell {

// CLAuthorizationStatus, by the system's values; on the Mac an application allowed to locate is `authorized`.
enum class LocationAuthorizationStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

// One reported location's coordinate, in degrees.
struct LocationCoordinate {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LocationCoordinate&) const = default;
};

// kCLLocationAccuracyHundredMeters.
inline constexpr double kLocationAccuracyHundredMeters = 100.0;

// What a location manager tells its delegate (CLLocationManagerDelegate), always on the main run loop.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    // locationManager:didUpdateLocations:, oldest first.
    virtual void didUpdateLocations(const std::vector<LocationCoordinate>& locations) = 0;
    // locationManagerDidChangeAuthorization:.
    virtual void didChangeAuthorization() = 0;
    // locationManager:didFailWithError:, with the error's code (kCLErrorLocationUnknown, kCLErrorDenied, …).
    virtual void didFailWithError(int code) = 0;
};

// One Core Location manager (CLLocationManager). Main thread only.
class LocationManager {
public:
    virtual ~LocationManager() = default;

    // The delegate is not owned and must outlive the manager, or be cleared first.
    virtual void setDelegate(LocationManagerDelegate* delegate) = 0;
    virtual void setDesiredAccuracy(double metres) = 0;
    virtual LocationAuthorizationStatus authorizationStatus() = 0;
    // Asks the person, unless they already decided; the answer reaches the delegate.
    virtual void requestWhenInUseAuthorization() = 0;
    // Locations reach the delegate from now on, a first one soon after the start, until stopped.
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;
};

// Core Location.
class LocationServices {
public:
    virtual ~LocationServices() = default;

    virtual std::unique_ptr<LocationManager> makeManager() = 0;
};

}  // namespace vell
