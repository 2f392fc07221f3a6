// A trigger's condition as the stored trigger list holds it: JSON from the settings reads as a condition or fails
// with the decoder's own error, never another, and a condition that reads is written and read back the same.
#include "Platform/Coding/Json.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "Vell/Automation/TriggerCondition.h"
#include "fuzz/Support/FuzzInput.h"

using namespace vell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto json = nlohmann::json::parse(fuzz::textOf(data, size), nullptr, false);
    if (json.is_discarded()) return 0;
    TriggerCondition condition;
    try {
        condition = TriggerCondition::decode(json);
    } catch (const MessageDecodingError&) {
        return 0;
    }
    const nlohmann::json written = condition.encoded();
    const TriggerCondition again = TriggerCondition::decode(nlohmann::json::parse(written.dump()));
    fuzz::require(again == condition, "a condition reads back equal to what was written");
    fuzz::require(again.encoded() == written, "a condition is written the same again");
    return 0;
}
