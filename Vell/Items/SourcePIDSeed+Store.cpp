#include "Platform/Coding/Json.h"
#include "Platform/Defaults/ReferenceDate.h"
#include "Platform/Coding/ExactInteger.h"
#include "Vell/Items/SourcePIDSeed.h"

#include <stdexcept>

// The stored form: a JSON array of seed records in the order given, each keyed by its field names (the two
// generations as {"pid", "launchDate"}), absent texts left out, dates as seconds since 2001-01-01 00:00:00 UTC.

namespace vell {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr const char* kSeedsKey = "MenuBarItemManager.sourcePIDSeeds";

class SeedDecodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

ordered_json encode(const ProcessGeneration& generation) {
    return {{"pid", generation.pid}, {"launchDate", secondsSinceReferenceDate(generation.launchDate)}};
}

void encodeIfPresent(ordered_json& record, const char* key, const std::optional<std::string>& text) {
    if (text) record[key] = *text;
}

ordered_json encode(const SourcePIDWindowFingerprint& fingerprint) {
    ordered_json record = ordered_json::object();
    encodeIfPresent(record, "title", fingerprint.title);
    encodeIfPresent(record, "ownerName", fingerprint.ownerName);
    record["layer"] = fingerprint.layer;
    record["minYUnits"] = fingerprint.minYUnits;
    record["widthUnits"] = fingerprint.widthUnits;
    record["heightUnits"] = fingerprint.heightUnits;
    return record;
}

ordered_json encode(const SourcePIDSeed& seed) {
    ordered_json record = ordered_json::object();
    record["windowID"] = seed.windowID;
    record["windowOwnerGeneration"] = encode(seed.windowOwnerGeneration);
    record["windowFingerprint"] = encode(seed.windowFingerprint);
    record["sourceGeneration"] = encode(seed.sourceGeneration);
    encodeIfPresent(record, "bundleIdentifier", seed.bundleIdentifier);
    encodeIfPresent(record, "processName", seed.processName);
    record["capturedAt"] = secondsSinceReferenceDate(seed.capturedAt);
    return record;
}

const json& field(const json& record, const char* key) {
    if (!record.is_object()) throw SeedDecodingError("not a keyed record");
    const auto found = record.find(key);
    if (found == record.end()) throw SeedDecodingError(std::string("missing ") + key);
    return *found;
}

template <std::integral T>
T decodeInteger(const json& record, const char* key) {
    const auto number = exactInteger<T>(field(record, key));
    if (!number) throw SeedDecodingError(std::string("not an integer of its range: ") + key);
    return *number;
}

// A double of seconds carries a present-day date to about a tenth of a microsecond, so dates are read back to
// the whole microsecond: a date of whole microseconds (launch dates are whole milliseconds) returns exactly, and
// a stored generation still equals the running process's.
WallInstant decodeDate(const json& record, const char* key) {
    const json& value = field(record, key);
    const auto date = value.is_number() ? dateFromSecondsSinceReferenceDate(value.get<double>()) : std::nullopt;
    if (!date) throw SeedDecodingError(std::string("not a date: ") + key);
    return std::chrono::round<std::chrono::microseconds>(*date);
}

// Missing and null both read as absent.
std::optional<std::string> decodeTextIfPresent(const json& record, const char* key) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throw SeedDecodingError(std::string("not text: ") + key);
    return found->get<std::string>();
}

ProcessGeneration decodeGeneration(const json& record) {
    return {decodeInteger<ProcessID>(record, "pid"), decodeDate(record, "launchDate")};
}

SourcePIDWindowFingerprint decodeFingerprint(const json& record) {
    return {decodeTextIfPresent(record, "title"),
            decodeTextIfPresent(record, "ownerName"),
            decodeInteger<std::int64_t>(record, "layer"),
            decodeInteger<std::int64_t>(record, "minYUnits"),
            decodeInteger<std::int64_t>(record, "widthUnits"),
            decodeInteger<std::int64_t>(record, "heightUnits")};
}

SourcePIDSeed decodeSeed(const json& record) {
    return {decodeInteger<WindowID>(record, "windowID"),
            decodeGeneration(field(record, "windowOwnerGeneration")),
            decodeFingerprint(field(record, "windowFingerprint")),
            decodeGeneration(field(record, "sourceGeneration")),
            decodeTextIfPresent(record, "bundleIdentifier"),
            decodeTextIfPresent(record, "processName"),
            decodeDate(record, "capturedAt")};
}

// Throws SeedDecodingError for anything but an array of complete seed records.
SourcePIDSeedsByWindow decodeSeeds(const PlistData& data) {
    const json array = json::parse(data.begin(), data.end(), nullptr, false);
    if (!array.is_array()) throw SeedDecodingError("not an array");
    SourcePIDSeedsByWindow seeds;
    for (const json& record : array) {
        const SourcePIDSeed seed = decodeSeed(record);
        seeds.insert_or_assign(seed.windowID, seed);
    }
    return seeds;
}

}  // namespace

SourcePIDSeedsByWindow SourcePIDSeed::loadPersistedSeeds(const UserDefaults& defaults) {
    const auto data = defaults.dataValue(kSeedsKey);
    if (!data) return {};
    try {
        return decodeSeeds(*data);
    } catch (const SeedDecodingError&) {
        return {};
    }
}

void SourcePIDSeed::persistSeeds(std::span<const SourcePIDSeed> seeds, UserDefaults& defaults) {
    ordered_json array = ordered_json::array();
    for (const SourcePIDSeed& seed : seeds) array.push_back(encode(seed));
    std::string text;
    try {
        text = array.dump();
    } catch (const json::exception&) {
        return;  // text that is not UTF-8 has no JSON form
    }
    // Seeds are only an aid: a settings file that cannot be written keeps them in memory, and the pass goes on.
    defaults.set(kSeedsKey, PlistData(text.begin(), text.end()));
}

}  // namespace vell
