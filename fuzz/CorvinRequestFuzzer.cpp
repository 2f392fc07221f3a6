#include "Shared/Messages/CorvinRequest.h"
#include "fuzz/Support/MessageRoundTrip.h"

// What the capture service reads from the application.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vell::fuzz::checkRoundTrip<vell::Corvin::Request>(data, size);
    return 0;
}
