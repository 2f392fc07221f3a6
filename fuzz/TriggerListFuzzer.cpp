// The stored trigger list as the settings hold it: any bytes read as a list or as none, never a crash; a list
// that reads is written and read back the same, and its legacy repair always yields a list it can write.
#include "Vell/Automation/TriggerLegacyTargets.h"
#include "Vell/Automation/TriggerListCoding.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto decoded = decodeTriggerList(fuzz::textOf(data, size));
    if (!decoded) return 0;
    const std::string written = encodedTriggerList(decoded->triggers);
    const auto again = decodeTriggerList(written);
    fuzz::require(again.has_value() && again->undecodableCount == 0, "a written list reads whole");
    fuzz::require(again->triggers == decoded->triggers, "a list reads back equal to what was written");
    fuzz::require(encodedTriggerList(again->triggers) == written, "a list is written the same again");
    const auto repaired = repairingLegacyTargets(decoded->triggers);
    fuzz::require(repairingLegacyTargets(repaired) == repaired, "a repaired list needs no further repair");
    encodedTriggerList(repaired);
    return 0;
}
