#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/Concurrency/Clock.h"
#include "Shared/WindowServer/UUID.h"
#include "Vell/ItemManager/Layout/SectionOrder.h"
#include "Vell/Profiles/Records/ProfileDecodingError.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The values of profile data as its files hold them: dates as ISO 8601 internet date-time text in UTC with whole
// seconds ("2025-01-31T08:15:00Z"), UUIDs as upper-case text, bytes as padded standard Base64. Every reader throws
// ProfileDecodingError at the path it is given.

namespace vell {

std::string iso8601Text(WallInstant date);
// Whole seconds with "Z" or a "+hh:mm"/"-hh:mm" zone; none for fractional seconds, a missing zone, a day the
// calendar lacks or a time the clock cannot hold.
std::optional<WallInstant> parseISO8601(std::string_view text);

// `key` inside the value at `path`.
std::string profileKeyPath(const std::string& path, std::string_view key);
[[noreturn]] void failProfileRead(const std::string& path, std::string_view reason);

// The members of one object at `path`: `present` is none for a missing or null key, `required` fails for it.
class ProfileObjectReader {
public:
    ProfileObjectReader(const nlohmann::json& value, std::string path);

    const nlohmann::json* present(std::string_view key) const;
    const nlohmann::json& required(std::string_view key) const;
    std::string pathOf(std::string_view key) const { return profileKeyPath(path_, key); }

private:
    const nlohmann::json& object_;
    std::string path_;
};

bool readProfileBoolean(const nlohmann::json& value, const std::string& path);
double readProfileNumber(const nlohmann::json& value, const std::string& path);
std::int64_t readProfileInteger(const nlohmann::json& value, const std::string& path);
std::string readProfileText(const nlohmann::json& value, const std::string& path);
// The text under `key`; none when it is missing or null.
std::optional<std::string> readOptionalProfileText(const ProfileObjectReader& reader, std::string_view key);
// Puts `text` under `key` only when there is one.
void putOptionalProfileText(nlohmann::json& object, std::string_view key, const std::optional<std::string>& text);
WallInstant readProfileDate(const nlohmann::json& value, const std::string& path);
UUID readProfileUUID(const nlohmann::json& value, const std::string& path);
std::vector<std::string> readProfileTextList(const nlohmann::json& value, const std::string& path);
std::map<std::string, std::string> readProfileTextMap(const nlohmann::json& value, const std::string& path);
SectionOrder readProfileSectionOrder(const nlohmann::json& value, const std::string& path);
std::map<std::string, std::vector<std::uint8_t>> readProfileBytesMap(const nlohmann::json& value,
                                                                      const std::string& path);

nlohmann::json profileBytesMapJSON(const std::map<std::string, std::vector<std::uint8_t>>& entries);
// JSON of a number; SettingsEncodingError for one JSON cannot hold.
nlohmann::json profileNumberJSON(double value);

// Profile data parsed as JSON; ProfileDecodingError for text that is no JSON or nests deeper than profile data
// does.
nlohmann::json parseProfileData(std::string_view json);

}  // namespace vell
