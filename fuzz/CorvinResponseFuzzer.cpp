#include "Shared/Messages/CorvinResponse.h"
#include "fuzz/Support/MessageRoundTrip.h"

// What the application reads back from the capture service.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vell::fuzz::checkRoundTrip<vell::Corvin::Response>(data, size);
    return 0;
}
