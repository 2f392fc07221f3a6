// A push the application reads as an event for one of its windows (CBOR, as the simulator's link delivers it): it
// reads as one window event or as none, and one that reads goes back to the same push.
#include "Platform/Coding/BoundedCbor.h"
#include "Platform/Simulated/WindowServer/WindowEventPush.h"
#include "Simulator/Protocol/Codec.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto push = decodeBoundedCbor(fuzz::bytesOf(data, size));
    if (!push) return 0;
    const auto event = windowEventOfPush(*push);
    if (!event) return 0;
    fuzz::require(windowEventOfPush(sim::codec::encode(*event)) == event, "a window event reads back");
    return 0;
}
