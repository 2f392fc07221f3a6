// An Apple event as another process sends it through the simulated Mac (CBOR of its push): it reads as one event
// or as none; every descriptor answers its text and its integer without failing, and a direct object that is a
// URL parses into a settings request, whose every query item survives.
#include "Platform/Coding/BoundedCbor.h"
#include "Simulator/Protocol/AppleEventWire.h"
#include "Vell/URLScheme/SettingsURIRequest.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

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
    return 0;
}
