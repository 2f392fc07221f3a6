// A push the application reads as an event for one of its windows (CBOR, as the simulator's link delivers it): it
// reads as one window event or is refused with the codec's errors, and one that reads goes back to the same push.
#include "Platform/Coding/BoundedCbor.h"
#include "Platform/Simulated/WindowServer/WindowEventPush.h"
#include "Simulator/Protocol/Codec.h"
#include "fuzz/Support/FuzzInput.h"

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
    fuzz::require(windowEventOfPush(sim::codec::encode(*event)) == event, "a window event reads back");
    return 0;
}
