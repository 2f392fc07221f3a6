#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vell {

// One user script run around a profile change. Its JSON form is an object with exactly these keys, all
// required; other keys are ignored. The time-out is kept as stored, without bounds (the runner bounds it).
struct HookScript {
    std::string path;
    double timeoutSeconds = 0;
    bool isEnabled = false;

    bool operator==(const HookScript&) const = default;
};

// Throws nlohmann::json::exception when a key is missing or holds a value of another type (a whole number is a
// real here); SettingsEncodingError for a time-out the JSON form cannot hold (not finite).
void from_json(const nlohmann::json& json, HookScript& hook);
void to_json(nlohmann::json& json, const HookScript& hook);

}  // namespace vell
