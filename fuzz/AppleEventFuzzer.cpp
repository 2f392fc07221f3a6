// An Apple event as another process sends it through the simulated Mac (CBOR of its push): it reads as one event
// or as none; every descriptor answers its text and its integer without failing, and a direct object that is a
// URL parses into a settings request, whose every query item survives. Every set, toggle and get then runs through
// the settings routes on a scratch settings domain: a refused set or toggle writes and announces nothing; one that
// passes writes at most the key it names, in that key's kind, and announces it once. A get writes nothing, opens
// no callback it refuses, and every reply it sends, by callback or broadcast, reads as JSON.
#include "Platform/Coding/BoundedCbor.h"
#include "Platform/Coding/Json.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Simulator/Protocol/AppleEventWire.h"
#include "Vell/Foundation/NotificationNames.h"
#include "Vell/Foundation/URL.h"
#include "Vell/URLScheme/SettingsURIKeys.h"
#include "Vell/URLScheme/SettingsURIRequest.h"
#include "Vell/URLScheme/SettingsURIRoutes.h"
#include "fuzz/Support/FuzzHome.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzMac.h"
#include "fuzz/Support/FuzzMainLoop.h"

#include <cmath>
#include <memory>

using namespace vell;

namespace {

// A Mac with an application that takes "myapp" callbacks, made for each request.
struct Mac : fuzz::FuzzMac {
    sim::Pid callbackTaker =
        world.launch({.bundleIdentifier = "com.example.taker", .name = "Taker", .urlSchemes = {"myapp"}});
};

bool holdsItsKind(const SettingsURIHandler::GlobalKey& key, const PlistValue& stored) {
    using SettingsURIHandler::KeyKind;
    switch (key.kind) {
        case KeyKind::boolean: return stored.getIf<bool>() != nullptr;
        case KeyKind::number: {
            const double* number = stored.getIf<double>();
            const auto [lower, upper] = *SettingsURIHandler::clampRange(key.uriKey);
            return number && std::isfinite(*number) && *number >= lower && *number <= upper;
        }
        case KeyKind::enumeration: {
            const std::int64_t* raw = stored.getIf<std::int64_t>();
            return raw && *raw >= 0 && *raw <= 2;
        }
        case KeyKind::perDisplay: return false;
    }
    return false;
}

bool readsAsJSON(const std::string& text) { return nlohmann::json::accept(text); }

void checkGet(const SettingsURIHandler::RouteContext& context, const SettingsURIRoute::Get& get, Mac& on) {
    const std::size_t openedBefore = on.world.openedURLs().size();
    const std::size_t postedBefore = on.world.distributedNotifications().size();
    const bool answered = SettingsURIHandler::handleGet(context, get);
    fuzz::mainLoop().runUntilIdle();
    fuzz::require(context.defaults.dictionaryRepresentation().empty(), "a get writes nothing");
    const auto& opened = on.world.openedURLs();
    if (!get.callback || !answered) {
        fuzz::require(opened.size() == openedBefore, "a refused callback is never opened");
    } else {
        fuzz::require(opened.size() == openedBefore + 1, "an answered callback is opened once");
        const auto url = URL::parse(opened.back().url);
        const auto items = url ? url->queryItems() : std::nullopt;
        fuzz::require(items && !items->empty() && items->back().name == "data" && items->back().value &&
                          readsAsJSON(*items->back().value),
                      "the callback carries the reply as JSON");
    }
    const auto& posted = on.world.distributedNotifications();
    for (std::size_t index = postedBefore; index < posted.size(); ++index) {
        const auto json = posted[index].userInfo.find("json");
        fuzz::require(json != posted[index].userInfo.end() && json->is_string() && readsAsJSON(json->get<std::string>()),
                      "a broadcast carries its acknowledgement as JSON");
    }
}

void checkRoute(const SettingsURIRoute::Route& route) {
    const auto* set = std::get_if<SettingsURIRoute::Set>(&route);
    const auto* toggle = std::get_if<SettingsURIRoute::Toggle>(&route);
    const auto* get = std::get_if<SettingsURIRoute::Get>(&route);
    if (!set && !toggle && !get) return;
    fuzz::clearPreferences();
    Mac on;
    UserDefaults scratch("com.dravik.Vell.fuzz");
    NotificationCenter center(fuzz::mainLoop());
    int notices = 0;
    SubscriptionSet heard;
    for (const std::string_view name :
         {notificationNames::settingsDidChangeViaURI, notificationNames::perDisplaySettingsDidChangeViaURI}) {
        heard.add(center.notifications(std::string(name)).sink([&](const Notification&) { ++notices; }));
    }
    const SettingsURIHandler::RouteContext context{scratch, center, on.platform.screens(), on.bridging,
                                                   on.platform.workspace(), on.platform.distributedNotifications()};
    if (get) {
        checkGet(context, *get, on);
        return;
    }
    const std::string& key = set ? set->key : toggle->key;
    const bool passed = set ? SettingsURIHandler::handleSet(context, key, set->value, std::nullopt, set->displayUUID)
                            : SettingsURIHandler::handleToggle(context, key, std::nullopt, toggle->displayUUID);
    fuzz::mainLoop().runUntilIdle();
    const PlistDictionary written = scratch.dictionaryRepresentation();
    if (!passed) {
        fuzz::require(written.empty() && notices == 0, "a refused request writes and announces nothing");
        return;
    }
    fuzz::require(notices == 1, "a change is announced once");
    const SettingsURIHandler::GlobalKey* global = SettingsURIHandler::globalKey(key);
    if (!global) {
        fuzz::require(written.empty(), "a per-display change is only announced");
        return;
    }
    fuzz::require(written.size() == 1, "one key written");
    const auto stored = written.find(Defaults::rawValue(global->settingsKey));
    fuzz::require(stored != written.end() && holdsItsKind(*global, stored->second), "the named key in its kind");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Decoded as the simulator's link decodes a frame: the library itself trusts a header's length.
    const auto wire = decodeBoundedCbor(fuzz::bytesOf(data, size));
    if (!wire) return 0;
    const auto event = sim::appleEventWire::decode(*wire);
    if (!event) return 0;
    fuzz::require(sim::appleEventWire::decode(sim::appleEventWire::encode(*event)) == event, "an event reads back");
    for (const auto& [keyword, descriptor] : event->attributes) (void)descriptor.coercedInt32();
    const AppleEventDescriptor* directObject = event->parameter(appleEvents::kDirectObject);
    const auto text = directObject ? directObject->stringValue() : std::nullopt;
    const auto url = text ? URL::parse(*text) : std::nullopt;
    if (!url) return 0;
    const SettingsURIRequest request(*url);
    if (const auto* set = std::get_if<SettingsURIRoute::Set>(&request.route)) {
        fuzz::require(SettingsURIRequest::queryValue("key", url->queryItems()) == set->key, "the first key wins");
    }
    checkRoute(request.route);
    return 0;
}
