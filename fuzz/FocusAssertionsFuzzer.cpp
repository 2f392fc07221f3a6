// Do Not Disturb's assertions file, which another program writes: any text reads as a Focus on or off, never
// failing; a Focus shows only where the first element of "data" holds records.
#include "Vell/Automation/FocusAssertions.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::textOf(data, size);
    if (!focusAssertionsShowAFocus(text)) return 0;
    fuzz::require(text.find("storeAssertionRecords") != std::string_view::npos, "a Focus shows only with records");
    return 0;
}
