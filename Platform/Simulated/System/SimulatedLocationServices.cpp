/*
 * Makes location managers that turn link calls and notification pushes into delegate calls. The
 * services object subscribes to notifications when built, and each manager adds its own push
 * reader. A location comes either from a push or from a query posted when updating starts, and
 * both pass the same check of the remembered authorization status. Locations are delivered only
 * while updating is on, but authorization changes are reported whether it is on or not.
 */
#include "Platform/Simulated/System/SimulatedLocationServices.h"

#include "Platform/Concurrency/Lifetime.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Simulated/System/SimulatedAuthorizationStatus.h"
#include "Simulator/Model/WorldNotification.h"
#include "Simulator/Protocol/CallNames.h"

#include <variant>

namespace vell {

namespace {

using nlohmann::json;

// kCLErrorLocationUnknown and kCLErrorDenied.
constexpr int kLocationUnknownError = 0;
constexpr int kLocationDeniedError = 1;

struct LocationAuthorizationChanged {};
struct LocationFound {
    std::optional<LocationCoordinate> coordinate;  // none: the Mac cannot be located
};
using LocationPush = std::variant<LocationAuthorizationChanged, LocationFound>;

// An object with only a latitude, or with a text longitude, gives none; whole numbers are accepted
// and read as doubles.
std::optional<LocationCoordinate> coordinateIn(const json& value) {
    if (!value.is_object() || !value.contains("latitude") || !value.contains("longitude") ||
        !value.at("latitude").is_number() || !value.at("longitude").is_number()) {
        return std::nullopt;
    }
    return LocationCoordinate{.latitude = value.at("latitude").get<double>(), .longitude = value.at("longitude").get<double>()};
}

std::optional<LocationPush> readLocationPush(const json& push) {
    if (sim::isNotificationNamed(push, sim::notifications::authorizationDidChange)) {
        // The notification names its permission, and a decision on another one, such as
        // focusStatus, does not concern a location manager.
        if (push.at("info").at("permission").get<std::string>() != "location") return std::nullopt;
        return LocationPush{LocationAuthorizationChanged{}};
    }
    if (sim::isNotificationNamed(push, sim::notifications::locationDidChange)) {
        // A push without a usable coordinate is still passed on, with none inside, so that the
        // delegate can be told the location is unknown.
        return LocationPush{LocationFound{coordinateIn(push.at("info"))}};
    }
    return std::nullopt;
}

class SimulatedLocationManager final : public LocationManager {
public:
    // The first status is read by a link call, so link_ must be initialised before knownStatus_,
    // as the member order has it.
    explicit SimulatedLocationManager(sim::Link& link) : link_(link), knownStatus_(authorizationStatus()) {
        pushHandler_ = link_.addPushReader("notification", readLocationPush, [this](const LocationPush& push) {
            if (std::holds_alternative<LocationAuthorizationChanged>(push)) return authorizationMayHaveChanged();
            if (updating_) deliver(std::get<LocationFound>(push).coordinate);
        });
    }
    ~SimulatedLocationManager() override { link_.removePushHandler(pushHandler_); }
    SimulatedLocationManager(const SimulatedLocationManager&) = delete;
    SimulatedLocationManager& operator=(const SimulatedLocationManager&) = delete;

    void setDelegate(LocationManagerDelegate* delegate) override { delegate_ = delegate; }
    void setDesiredAccuracy(double) override {}

    LocationAuthorizationStatus authorizationStatus() override {
        return authorizationStatusIn<LocationAuthorizationStatus>(link_.call(sim::callNames::system::locationAuthorization));
    }

    void requestWhenInUseAuthorization() override {
        link_.call(sim::callNames::system::requestAuthorization, {{"permission", "location"}});
    }

    // A first location soon after, as the service's first fix.
    void startUpdatingLocation() override {
        updating_ = true;
        // The witness is asked first, because the manager may be gone by the time the task runs,
        // and updating_ next, because a stop may have come in between.
        mainExecutor().post([this, lifetime = lifetime_.witness()] {
            if (!lifetime.isOver() && updating_) deliverCurrentLocation();
        });
    }

    void stopUpdatingLocation() override { updating_ = false; }

private:
    void authorizationMayHaveChanged() {
        const LocationAuthorizationStatus status = authorizationStatus();
        // A repeated announcement of the same status causes no delegate call. The new status is
        // stored before the delegate is told, so a location delivered from within that call is
        // judged by it.
        if (status == knownStatus_) return;
        knownStatus_ = status;
        if (delegate_) delegate_->didChangeAuthorization();
    }

    void deliverCurrentLocation() {
        const sim::Reply reply = link_.call(sim::callNames::system::location);
        if (!reply.ok()) {
            if (delegate_) delegate_->didFailWithError(kLocationDeniedError);
            return;
        }
        deliver(coordinateIn(reply.result));
    }

    // The service tells a process it may not locate that it is denied, whatever it finds.
    void deliver(const std::optional<LocationCoordinate>& coordinate) {
        if (!delegate_) return;
        // The status is checked before the coordinate, so an unauthorized process gets error 1
        // even when there is no coordinate, not error 0.
        if (knownStatus_ != LocationAuthorizationStatus::authorized) return delegate_->didFailWithError(kLocationDeniedError);
        if (!coordinate) return delegate_->didFailWithError(kLocationUnknownError);
        delegate_->didUpdateLocations({*coordinate});
    }

    sim::Link& link_;
    LocationManagerDelegate* delegate_ = nullptr;
    LocationAuthorizationStatus knownStatus_;
    bool updating_ = false;
    sim::Link::PushHandlerId pushHandler_ = 0;
    const Lifetime lifetime_;
};

}  // namespace

SimulatedLocationServices::SimulatedLocationServices(sim::Link& link) : link_(link) {
    link_.call(sim::callNames::notifications::subscribe);
}

std::unique_ptr<LocationManager> SimulatedLocationServices::makeManager() {
    return std::make_unique<SimulatedLocationManager>(link_);
}

}  // namespace vell
