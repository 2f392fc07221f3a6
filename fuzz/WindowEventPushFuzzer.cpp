// A push the application reads as an event for one of its windows (CBOR, as the simulator's link delivers it): it
// reads as one window event or is refused with the codec's errors, one that reads holds only finite double fields
// (a scroll's point deltas), and it goes back to the same push.
#include "Platform/Coding/BoundedCbor.h"
#include "Platform/Simulated/WindowServer/WindowEventPush.h"
#include "Simulator/Protocol/Codec.h"
#include "fuzz/Support/FuzzInput.h"

#include <algorithm>
#include <cmath>

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto push = decodeBoundedCbor(fuzz::bytesOf(data, size));
    if (!push) return 0;
    std::optional<WindowEvent> event;
    try {
        event = windowEventOfPush(*push);
    } catch (const nlohmann::json::exception&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    } catch (const std::out_of_range&) {
        return 0;
    }
    const auto& doubleFields = event->event.doubleFields();
    fuzz::require(std::ranges::all_of(doubleFields, [](const auto& field) { return std::isfinite(field.second); }),
                  "a double field reads finite");
    fuzz::require(windowEventOfPush(sim::codec::encode(*event)) == event, "a window event reads back");
    return 0;
}
