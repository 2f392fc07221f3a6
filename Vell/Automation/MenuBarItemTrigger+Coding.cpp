/*
 * Writes a trigger as compact JSON text and builds one from parsed JSON. Encoding appends each
 * member to a growing text, because the JSON library's default object sorts its keys and would
 * lose the chosen order. Decoding goes through a checked view of the JSON, whose errors name the
 * place of the fault; keys that may be missing get defaults. A separate check names the first
 * number that JSON could not carry.
 */
#include "Vell/Automation/MenuBarItemTrigger.h"

#include "Platform/Coding/Json.h"
#include "Shared/Messages/MessageValue.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <cmath>

namespace vell {

namespace {

using messages::MessageValue;
using Json = nlohmann::json;

// A compact JSON object written member by member, so that the keys keep the order they are added in.
class OrderedObjectText {
public:
    void add(std::string_view key, const Json& value) {
        // The text starts as "{", so a length above 1 means that a member is already there and a
        // comma is due.
        text_ += text_.size() > 1 ? "," : "";
        text_ += dumped(Json(key)) + ":" + dumped(value);
    }
    void add(std::string_view key, const std::string& value) { add(key, Json(value)); }
    // Callable only on an expiring object, since it moves the text out and nothing can be added
    // afterwards.
    std::string finished() && { return std::move(text_) + "}"; }

private:
    // No indentation and no ASCII escaping; the replace handler keeps the library from throwing on
    // invalid UTF-8.
    static std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }
    std::string text_ = "{";
};

// Built as an ordinary JSON object, so these nested keys come out sorted, unlike the trigger's
// own.
Json targetItemJson(const TriggerTargetItem& item) {
    Json json = {{"identifier", item.identifier}, {"displayName", item.displayName}};
    if (item.baseIdentifier) json["baseIdentifier"] = *item.baseIdentifier;
    return json;
}

std::optional<std::string> optionalText(const MessageValue& object, std::string_view key) {
    const auto value = object.ifPresent(key);
    return value ? std::optional(value->text()) : std::nullopt;
}

TriggerTargetItem decodeTargetItem(const MessageValue& object) {
    return {object["identifier"].text(), object["displayName"].text(), optionalText(object, "baseIdentifier")};
}

[[noreturn]] void failForText(const MessageValue& value, std::string_view what) {
    // Dumping the text as JSON puts it in quotes and escapes control characters within the
    // message.
    value.fail(MessageDecodingError::Kind::dataCorrupted, "Cannot initialize " + std::string(what) +
                                                              " from invalid String value " + Json(value.text()).dump());
}

MenuBarSectionName decodeSection(const MessageValue& value) {
    if (const auto section = menuBarSectionName(value.text())) return *section;
    failForText(value, "Name");
}

UUID decodeIdentifier(const MessageValue& value) {
    if (const auto id = UUID::parse(value.text())) return *id;
    value.fail(MessageDecodingError::Kind::dataCorrupted, "Attempted to decode UUID from invalid UUID string.");
}

}  // namespace

// Looks at the trigger's own override first, then at the main condition and the additional ones in
// order. The label is copied into a string of its own, as the condition list is a temporary that
// ends with the loop.
std::optional<std::string> MenuBarItemTrigger::firstNonFiniteNumber() const {
    if (settleSecondsOverride && !std::isfinite(*settleSecondsOverride)) return "settleSecondsOverride";
    for (const TriggerCondition& each : allConditions()) {
        if (const auto label = each.nonFiniteField()) return std::string(*label);
    }
    return std::nullopt;
}

std::string MenuBarItemTrigger::encodedText() const {
    OrderedObjectText text;
    text.add("id", id.string());
    text.add("name", name);
    text.add("isEnabled", Json(isEnabled));
    text.add("itemIdentifier", itemIdentifier);
    text.add("itemDisplayName", itemDisplayName);
    // Left out when absent, not written as null.
    if (itemBaseIdentifier) text.add("itemBaseIdentifier", *itemBaseIdentifier);
    text.add("revealSection", std::string(rawValue(revealSection)));
    text.add("hideSection", std::string(rawValue(hideSection)));
    text.add("condition", condition.encoded());
    text.add("invert", Json(invert));
    // Started as an explicit array so that an empty list is written as [], where a default JSON
    // value would be null.
    Json conditions = Json::array();
    for (const TriggerCondition& each : additionalConditions) conditions.push_back(each.encoded());
    text.add("additionalConditions", conditions);
    text.add("combinator", std::string(rawValue(combinator)));
    text.add("notifyOnReveal", Json(notifyOnReveal));
    // JSON has no infinity or NaN, and the library would write either as null, which would read
    // back as no override at all.
    if (settleSecondsOverride) text.add("settleSecondsOverride", Json(encodableNumber(*settleSecondsOverride)));
    Json items = Json::array();
    for (const TriggerTargetItem& item : additionalItems) items.push_back(targetItemJson(item));
    text.add("additionalItems", items);
    return std::move(text).finished();
}

// Required are the id, the name, the enabled flag, the main item's identifier and display name,
// both sections and the main condition. The remaining keys may be missing.
MenuBarItemTrigger MenuBarItemTrigger::decode(const Json& json) {
    const MessageValue object(json, {});
    const auto flagOrFalse = [&](std::string_view key) {
        const auto value = object.ifPresent(key);
        // Absence gives false, but a value that is present must still read as a flag.
        return value && value->flag();
    };
    const auto listOrEmpty = [&](std::string_view key, auto decodeElement) {
        const auto value = object.ifPresent(key);
        // The decltype names the list type that the element decoder yields, so that both branches
        // agree and an absent key gives an empty list.
        return value ? value->list(decodeElement) : decltype(value->list(decodeElement)){};
    };
    const auto combinatorValue = object.ifPresent("combinator");
    // A missing combinator means all conditions must hold; a text that names no combinator fails
    // instead of falling back. This runs before the fields below are read, so a bad combinator is
    // reported ahead of a bad id.
    std::optional<TriggerCombinator> combined = TriggerCombinator::all;
    if (combinatorValue) {
        combined = triggerCombinator(combinatorValue->text());
        if (!combined) failForText(*combinatorValue, "TriggerCombinator");
    }
    const auto settle = object.ifPresent("settleSecondsOverride");
    // The initializers run in the order written, so the first faulty field in this list is the one
    // reported.
    return {
        .id = decodeIdentifier(object["id"]),
        .name = object["name"].text(),
        .isEnabled = object["isEnabled"].flag(),
        .itemIdentifier = object["itemIdentifier"].text(),
        .itemDisplayName = object["itemDisplayName"].text(),
        .itemBaseIdentifier = optionalText(object, "itemBaseIdentifier"),
        .additionalItems = listOrEmpty("additionalItems", decodeTargetItem),
        .revealSection = decodeSection(object["revealSection"]),
        .hideSection = decodeSection(object["hideSection"]),
        .condition = object["condition"].decode<TriggerCondition>(),
        .additionalConditions = listOrEmpty("additionalConditions",
                                            [](const MessageValue& each) { return each.decode<TriggerCondition>(); }),
        .combinator = *combined,
        .invert = flagOrFalse("invert"),
        .notifyOnReveal = flagOrFalse("notifyOnReveal"),
        .settleSecondsOverride = settle ? std::optional(settle->real()) : std::nullopt,
    };
}

}  // namespace vell
