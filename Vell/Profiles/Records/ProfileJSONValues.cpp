/*
 * Turns JSON values into typed profile values and back, and fails with the key path of a value
 * that does not read. parseProfileData yields the tree; the readers then check a value's JSON type
 * first and its content second, and leave through failProfileRead when either is wrong.
 * ProfileObjectReader looks up the keys of one object and builds their paths. The list and map
 * templates add an index or a key to the path before they call the entry reader, so a nested
 * failure names its own entry.
 */
#include "Vell/Profiles/Records/ProfileJSONValues.h"

#include "Platform/Coding/Base64.h"
#include "Vell/Foundation/SettingsCodingError.h"

#include <chrono>
#include <cstdio>

namespace vell {

namespace {

// The digits of `text` from `offset`, exactly `count` of them.
std::optional<int> profileDigits(std::string_view text, std::size_t offset, std::size_t count) {
    // A text that is too short fails here, so parseISO8601 can ask for all its fields without
    // checking the length first.
    if (offset + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t index = offset; index < offset + count; ++index) {
        if (text[index] < '0' || text[index] > '9') return std::nullopt;
        // "08" goes 0, then 0 * 10 + 8 = 8. The callers ask for four digits at most, so the value
        // cannot overflow.
        value = value * 10 + (text[index] - '0');
    }
    return value;
}

bool hasSeparator(std::string_view text, std::size_t offset, char separator) {
    return offset < text.size() && text[offset] == separator;
}

// The zone's offset east of UTC, in minutes, for "Z" or "+hh:mm"/"-hh:mm" making up the whole of `zone`.
std::optional<int> zoneOffsetMinutes(std::string_view zone) {
    if (zone == "Z") return 0;
    // The length is tested before any character is indexed. An empty rest, from a date without a
    // zone, ends here too.
    if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') return std::nullopt;
    const auto hours = profileDigits(zone, 1, 2);
    const auto minutes = profileDigits(zone, 4, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    // "+05:30" gives 5 * 60 + 30 = 330, and "-05:30" gives -330.
    const int offset = *hours * 60 + *minutes;
    return zone[0] == '-' ? -offset : offset;
}

template <class ReadEntry>
auto readProfileList(const nlohmann::json& value, const std::string& path, ReadEntry readEntry) {
    if (!value.is_array()) failProfileRead(path, "type mismatch: not an array");
    // The call inside decltype is not run; it only names the type the entry reader returns.
    std::vector<decltype(readEntry(value, path))> entries;
    for (std::size_t index = 0; index < value.size(); ++index) {
        // The third entry of "names" is read at the path "names[2]".
        entries.push_back(readEntry(value[index], path + "[" + std::to_string(index) + "]"));
    }
    return entries;
}

template <class ReadEntry>
auto readProfileMap(const nlohmann::json& value, const std::string& path, ReadEntry readEntry) {
    if (!value.is_object()) failProfileRead(path, "type mismatch: not an object");
    std::map<std::string, decltype(readEntry(value, path))> entries;
    // A JSON object holds a key only once, so emplace meets no duplicate here.
    for (const auto& [key, entry] : value.items()) entries.emplace(key, readEntry(entry, profileKeyPath(path, key)));
    return entries;
}

}  // namespace

std::string iso8601Text(WallInstant date) {
    // floor goes to the earlier second before 1970 as well: half a second before the epoch becomes
    // -1 s, not 0. With the day floored likewise, the time of day is not negative and prints
    // without a sign.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(date);
    const auto day = std::chrono::floor<std::chrono::days>(seconds);
    const std::chrono::year_month_day calendar(day);
    const std::chrono::hh_mm_ss time(seconds - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(calendar.year()),
                  static_cast<unsigned>(calendar.month()), static_cast<unsigned>(calendar.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<WallInstant> parseISO8601(std::string_view text) {
    // yyyy-mm-ddThh:mm:ss, then the zone.
    constexpr std::size_t kZoneOffset = 19;
    const auto year = profileDigits(text, 0, 4);
    const auto month = profileDigits(text, 5, 2);
    const auto day = profileDigits(text, 8, 2);
    const auto hour = profileDigits(text, 11, 2);
    const auto minute = profileDigits(text, 14, 2);
    const auto second = profileDigits(text, 17, 2);
    // The fields are tested for presence before the range checks dereference them. Hour 24 and the
    // leap second 60 are refused.
    if (!year || !month || !day || !hour || !minute || !second || !hasSeparator(text, 4, '-') ||
        !hasSeparator(text, 7, '-') || !hasSeparator(text, 10, 'T') || !hasSeparator(text, 13, ':') ||
        !hasSeparator(text, 16, ':') || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    // Whatever follows the seconds has to be a zone as a whole, so the ".5Z" of a fractional
    // second fails here.
    const auto zone = zoneOffsetMinutes(text.substr(std::min(kZoneOffset, text.size())));
    const std::chrono::year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // The calendar check comes before sys_days, which would carry 2025-02-30 over to March 2.
    if (!zone || !date.ok()) return std::nullopt;
    // Local time less its offset is UTC: 10:00:00+02:00 takes off 120 minutes and gives 08:00:00.
    const std::chrono::sys_seconds utc = std::chrono::sys_days(date) + std::chrono::hours(*hour) +
                                         std::chrono::minutes(*minute) + std::chrono::seconds(*second) -
                                         std::chrono::minutes(*zone);
    // Four-digit years reach past what the clock's nanoseconds hold (the year 2262).
    constexpr auto kEarliest = std::chrono::ceil<std::chrono::seconds>(WallInstant::min().time_since_epoch());
    constexpr auto kLatest = std::chrono::floor<std::chrono::seconds>(WallInstant::max().time_since_epoch());
    // Both limits are rounded inwards, so a whole second that passes fits the clock. The
    // comparison is made in seconds because the cast to the finer unit below could overflow.
    if (utc.time_since_epoch() < kEarliest || utc.time_since_epoch() > kLatest) return std::nullopt;
    return std::chrono::time_point_cast<WallInstant::duration>(utc);
}

// An empty path stands for the outermost value and adds no dot: "id" stays "id", while under
// "profiles[2]" it becomes "profiles[2].id".
std::string profileKeyPath(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Never returns, which is why the readers can use a value right after the check that would have
// failed.
void failProfileRead(const std::string& path, std::string_view reason) {
    throw ProfileDecodingError(path.empty() ? std::string(reason) : path + ": " + std::string(reason));
}

// Keeps a reference to the value, not a copy: the JSON must outlive the reader and the pointers it
// hands out.
ProfileObjectReader::ProfileObjectReader(const nlohmann::json& value, std::string path)
    : object_(value), path_(std::move(path)) {
    if (!object_.is_object()) failProfileRead(path_, "type mismatch: not an object");
}

const nlohmann::json* ProfileObjectReader::present(std::string_view key) const {
    const auto found = object_.find(key);
    // An explicit null counts as missing, so `required` reports it as "key not found" too.
    return found == object_.end() || found->is_null() ? nullptr : &*found;
}

const nlohmann::json& ProfileObjectReader::required(std::string_view key) const {
    const nlohmann::json* value = present(key);
    if (!value) failProfileRead(pathOf(key), "key not found");
    return *value;
}

bool readProfileBoolean(const nlohmann::json& value, const std::string& path) {
    if (!value.is_boolean()) failProfileRead(path, "type mismatch: not a Boolean");
    return value.get<bool>();
}

double readProfileNumber(const nlohmann::json& value, const std::string& path) {
    // Integers count as numbers, so 5 reads as 5.0.
    if (!value.is_number()) failProfileRead(path, "type mismatch: not a number");
    return value.get<double>();
}

std::int64_t readProfileInteger(const nlohmann::json& value, const std::string& path) {
    // Tested first because an unsigned value also counts as an integer below, where
    // 9223372036854775808 would turn negative in the conversion.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        failProfileRead(path, "data corrupted: the integer does not fit");
    }
    // 3.0 parses as a floating-point number and is refused, though its value is whole.
    if (!value.is_number_integer()) failProfileRead(path, "type mismatch: not an integer");
    return value.get<std::int64_t>();
}

std::string readProfileText(const nlohmann::json& value, const std::string& path) {
    if (!value.is_string()) failProfileRead(path, "type mismatch: not text");
    return value.get<std::string>();
}

std::optional<std::string> readOptionalProfileText(const ProfileObjectReader& reader, std::string_view key) {
    const nlohmann::json* value = reader.present(key);
    // Only a missing or null key gives none; a present value that is not text still fails.
    return value ? std::optional(readProfileText(*value, reader.pathOf(key))) : std::nullopt;
}

void putOptionalProfileText(nlohmann::json& object, std::string_view key, const std::optional<std::string>& text) {
    if (text) object[std::string(key)] = *text;
}

WallInstant readProfileDate(const nlohmann::json& value, const std::string& path) {
    const auto date = parseISO8601(readProfileText(value, path));
    if (!date) failProfileRead(path, "data corrupted: not an ISO 8601 date");
    return *date;
}

UUID readProfileUUID(const nlohmann::json& value, const std::string& path) {
    const auto id = UUID::parse(readProfileText(value, path));
    if (!id) failProfileRead(path, "data corrupted: not a UUID");
    return *id;
}

std::vector<std::string> readProfileTextList(const nlohmann::json& value, const std::string& path) {
    return readProfileList(value, path, readProfileText);
}

std::map<std::string, std::string> readProfileTextMap(const nlohmann::json& value, const std::string& path) {
    return readProfileMap(value, path, readProfileText);
}

SectionOrder readProfileSectionOrder(const nlohmann::json& value, const std::string& path) {
    // The two templates nest: a bad second name under "hidden" in "order" fails at
    // "order.hidden[1]".
    return readProfileMap(value, path, readProfileTextList);
}

std::map<std::string, std::vector<std::uint8_t>> readProfileBytesMap(const nlohmann::json& value,
                                                                      const std::string& path) {
    return readProfileMap(value, path, [](const nlohmann::json& entry, const std::string& entryPath) {
            auto bytes = base64Decoded(readProfileText(entry, entryPath));
            if (!bytes) failProfileRead(entryPath, "data corrupted: not Base64");
            // The lambda's return type is a plain vector, so the map owns the bytes moved out of
            // the optional.
            return std::move(*bytes);
        });
}

nlohmann::json profileBytesMapJSON(const std::map<std::string, std::vector<std::uint8_t>>& entries) {
    // Starting from an object makes an empty map come out as {} and not as null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, bytes] : entries) object[key] = base64Encoded(bytes);
    return object;
}

// The JSON library writes a NaN or an infinity as null, which would read back as a missing key, so
// numbers are checked before they are stored.
nlohmann::json profileNumberJSON(double value) { return encodableNumber(value); }

nlohmann::json parseProfileData(std::string_view json) {
    // Deeper than any profile's records nest; refused while parsing, before anything walks it.
    constexpr int kMaximumProfileDepth = 64;
    const nlohmann::json::parser_callback_t limitDepth = [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        // This exception is not one of the library's own, so it passes the handler below with its
        // text unchanged.
        if (depth > kMaximumProfileDepth) throw ProfileDecodingError("data corrupted: nested too deep");
        return true;
    };
    try {
        return nlohmann::json::parse(json, limitDepth);
    } catch (const nlohmann::json::exception& error) {
        throw ProfileDecodingError(std::string("data corrupted: not JSON: ") + error.what());
    }
}

}  // namespace vell
