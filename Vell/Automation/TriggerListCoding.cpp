#include "Vell/Automation/TriggerListCoding.h"

#include "Platform/Coding/Json.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "Vell/Automation/JsonArrayElements.h"

namespace vell {

namespace {

struct NotJson {};

// None for an element that is JSON but no trigger; throws NotJson for one that is not JSON.
std::optional<MenuBarItemTrigger> decodedElement(std::string_view text) {
    try {
        return MenuBarItemTrigger::decode(nlohmann::json::parse(text));
    } catch (const nlohmann::json::parse_error&) {
        throw NotJson{};
    } catch (const nlohmann::json::out_of_range&) {
        // A number the library cannot hold: the element is JSON when the rest of it is.
        if (!isJsonWhateverItsNumbers(text)) throw NotJson{};
        return std::nullopt;
    } catch (const MessageDecodingError&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<DecodedTriggerList> decodeTriggerList(std::string_view bytes) {
    const auto elements = jsonArrayElements(bytes);
    if (!elements) return std::nullopt;
    DecodedTriggerList decoded;
    try {
        for (const std::string_view element : *elements) {
            if (auto trigger = decodedElement(element)) {
                decoded.triggers.push_back(std::move(*trigger));
            } else {
                ++decoded.undecodableCount;
            }
        }
    } catch (const NotJson&) {
        return std::nullopt;
    }
    return decoded;
}

std::string encodedTriggerList(const std::vector<MenuBarItemTrigger>& triggers) {
    std::string text = "[";
    for (const MenuBarItemTrigger& trigger : triggers) {
        if (text.size() > 1) text += ",";
        text += trigger.encodedText();
    }
    return text + "]";
}

}  // namespace vell
