/*
 * Turns a TriggerCondition into JSON and back. Writing visits the payload held, pairs each entry
 * of its fields() with the label at the same place in kLabels, and hands the object with the case
 * name to messages::encodeCase. Reading gives messages::decodeOneCase a table with one reader per
 * payload type, and the reader fills a fresh payload by the same pairing. So fields() must keep
 * the order of kLabels, and caseNames() that of the payload variant. A new field type needs both a
 * storedConditionValue overload and a readConditionValue specialization.
 */
#include "Vell/Automation/TriggerCondition.h"

#include "Platform/Coding/Base64.h"
#include "Platform/Coding/Json.h"
#include "Shared/Messages/MessageCases.h"
#include "Vell/Automation/StoredBytes.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <cmath>
#include <type_traits>
#include <utility>

namespace vell {

namespace {

using messages::MessageValue;
using Json = nlohmann::json;

// Tells optional fields apart at compile time, so that payloadContents can leave an absent one out
// and readPayload can read the type inside it.
template <class T>
struct IsOptionalField : std::false_type {};
template <class T>
struct IsOptionalField<std::optional<T>> : std::true_type {};

// Writing one field's value.
Json storedConditionValue(double value) { return encodableNumber(value); }
Json storedConditionValue(std::int64_t value) { return value; }
Json storedConditionValue(std::uint64_t value) { return value; }
Json storedConditionValue(const std::string& value) { return value; }
Json storedConditionValue(EnergyModeMatch value) { return std::string(rawValue(value)); }
Json storedConditionValue(ImageComparisonMode value) { return std::string(rawValue(value)); }
Json storedConditionValue(ThermalLevel value) { return rawValue(value); }
Json storedConditionValue(const std::vector<std::uint8_t>& bytes) { return base64Encoded(bytes); }
Json storedConditionValue(const std::set<ScheduleWeekday>& weekdays) {
    Json numbers = Json::array();
    // A set holds each day once and iterates in ascending order, so equal sets give equal arrays.
    for (const ScheduleWeekday day : weekdays) numbers.push_back(rawValue(day));
    return numbers;
}

// Reading one field's value.
template <class T>
T readConditionValue(const MessageValue& value);

template <>
double readConditionValue<double>(const MessageValue& value) { return value.real(); }
template <>
std::int64_t readConditionValue<std::int64_t>(const MessageValue& value) { return value.integer<std::int64_t>(); }
template <>
std::uint64_t readConditionValue<std::uint64_t>(const MessageValue& value) { return value.integer<std::uint64_t>(); }
template <>
std::string readConditionValue<std::string>(const MessageValue& value) { return value.text(); }
template <>
std::vector<std::uint8_t> readConditionValue<std::vector<std::uint8_t>>(const MessageValue& value) {
    return decodeStoredBytes(value);
}

// The message names the type and the rejected value: a 42 that is no thermal level gives "Cannot
// initialize ThermalLevel from invalid Int value 42". Callers end on this call without a return,
// which [[noreturn]] permits because value.fail does not come back.
[[noreturn]] void failForRawValue(const MessageValue& value, std::string_view typeName, const std::string& raw) {
    value.fail(MessageDecodingError::Kind::dataCorrupted,
               "Cannot initialize " + std::string(typeName) + " from invalid " + raw);
}

template <>
EnergyModeMatch readConditionValue<EnergyModeMatch>(const MessageValue& value) {
    const std::string raw = value.text();
    if (const auto match = energyModeMatch(raw)) return *match;
    failForRawValue(value, "EnergyModeMatch", "String value " + Json(raw).dump());
}
template <>
ImageComparisonMode readConditionValue<ImageComparisonMode>(const MessageValue& value) {
    const std::string raw = value.text();
    if (const auto mode = imageComparisonMode(raw)) return *mode;
    failForRawValue(value, "ImageComparisonMode", "String value " + Json(raw).dump());
}
template <>
ThermalLevel readConditionValue<ThermalLevel>(const MessageValue& value) {
    const auto raw = value.integer<std::int64_t>();
    // The number is looked up and not cast, so one that is no level ends in an error, not in an
    // enum value without a name.
    if (const auto level = thermalLevel(raw)) return *level;
    failForRawValue(value, "ThermalLevel", "Int value " + std::to_string(raw));
}
template <>
std::set<ScheduleWeekday> readConditionValue<std::set<ScheduleWeekday>>(const MessageValue& value) {
    // One unknown weekday fails the whole list; the error is raised on that element, not on the
    // list around it.
    const auto days = value.list([](const MessageValue& element) {
        const auto raw = element.integer<std::int64_t>();
        if (const auto day = scheduleWeekday(raw)) return *day;
        failForRawValue(element, "ScheduleWeekday", "Int value " + std::to_string(raw));
    });
    return {days.begin(), days.end()};
}

template <class Payload>
Json payloadContents(const Payload& payload) {
    // Starts as an object and not as null, so a payload without fields, or with every optional
    // absent, is written as {}.
    Json contents = Json::object();
    if constexpr (!std::is_empty_v<Payload>) {
        std::size_t index = 0;
        std::apply(
            [&](const auto&... fields) {
                const auto write = [&](const auto& field) {
                    // The index moves on before the field is looked at, so an absent optional uses
                    // up its label and those after it keep theirs. The comma fold below runs left
                    // to right, which this counting depends on.
                    const std::string label(Payload::kLabels[index++]);
                    if constexpr (IsOptionalField<std::decay_t<decltype(field)>>::value) {
                        if (field) contents[label] = storedConditionValue(*field);
                    } else {
                        contents[label] = storedConditionValue(field);
                    }
                };
                (write(fields), ...);
            },
            payload.fields());
    }
    return contents;
}

// A payload without fields reads from any object; otherwise every field but an optional one is required, and
// an optional one that is null reads as absent.
template <class Payload>
TriggerCondition readPayload(const MessageValue& contents) {
    Payload payload;
    if constexpr (!std::is_empty_v<Payload>) {
        std::size_t index = 0;
        std::apply(
            [&](auto&... fields) {
                const auto read = [&](auto& field) {
                    const std::string_view label = Payload::kLabels[index++];
                    using Field = std::decay_t<decltype(field)>;
                    if constexpr (IsOptionalField<Field>::value) {
                        if (const auto value = contents.ifPresent(label)) {
                            field = readConditionValue<typename Field::value_type>(*value);
                        }
                    } else {
                        field = readConditionValue<Field>(contents[label]);
                    }
                };
                (read(fields), ...);
            },
            payload.fields());
    }
    return {std::move(payload)};
}

// Entry 3 pairs the fourth case name with the reader of the fourth payload type; moving only one
// of the two would read a case with another case's fields.
template <std::size_t... Index>
constexpr auto makeConditionCases(std::index_sequence<Index...>) {
    return std::array<messages::MessageCase<TriggerCondition>, sizeof...(Index)>{
        messages::MessageCase<TriggerCondition>{
            TriggerCondition::caseNames()[Index],
            &readPayload<std::variant_alternative_t<Index, TriggerCondition::Payload>>}...};
}

// Built on the first call and kept, so the reference stays valid. Its length comes from the
// variant, so a new payload type gets an entry without a change here.
const auto& conditionCases() {
    static const auto kCases =
        makeConditionCases(std::make_index_sequence<std::variant_size_v<TriggerCondition::Payload>>{});
    return kCases;
}

}  // namespace

// Gives the label of the first field, in fields() order, that is NaN or infinite, and none when
// there is no such field. Only fields of type double itself are tested.
std::optional<std::string_view> TriggerCondition::nonFiniteField() const {
    return std::visit(
        [](const auto& fields) -> std::optional<std::string_view> {
            using Payload = std::decay_t<decltype(fields)>;
            std::optional<std::string_view> found;
            if constexpr (!std::is_empty_v<Payload>) {
                std::size_t index = 0;
                std::apply(
                    [&](const auto&... values) {
                        const auto check = [&](const auto& value) {
                            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>) {
                                if (!found && !std::isfinite(value)) found = Payload::kLabels[index];
                            }
                            // Counts fields of every type: with a text first and a double second,
                            // the double must find kLabels[1].
                            ++index;
                        };
                        (check(values), ...);
                    },
                    fields.fields());
            }
            return found;
        },
        payload);
}

Json TriggerCondition::encoded() const {
    return messages::encodeCase(caseName(), std::visit([](const auto& fields) { return payloadContents(fields); }, payload));
}

TriggerCondition TriggerCondition::decode(const Json& json) { return messages::decodeOneCase(json, conditionCases()); }

void to_json(Json& json, const TriggerCondition& condition) { json = condition.encoded(); }

void from_json(const Json& json, TriggerCondition& condition) { condition = TriggerCondition::decode(json); }

}  // namespace vell
