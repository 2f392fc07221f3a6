/*
 * Judges from the shape of the assertions file whether a Focus is on. The file is read whole,
 * parsed under a depth limit and searched for records; a missing file and malformed text both end
 * as false.
 */
#include "Vell/Automation/FocusAssertions.h"

#include "Platform/Coding/Json.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace vell {

namespace {

using nlohmann::json;

// Far deeper than the file's own shape; deeper text is no assertions file.
constexpr int kFocusAssertionsMaximumDepth = 64;

// Thrown out of the parser callback to end the parse at once; returning false there would only
// discard the value and parse on.
struct FocusAssertionsTooDeep {};

// An empty array passes too, so callers test for emptiness themselves.
bool isListOfObjects(const json& value) {
    return value.is_array() && std::ranges::all_of(value, [](const json& element) { return element.is_object(); });
}

}  // namespace

bool focusAssertionsShowAFocus(std::string_view text) {
    const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t, json&) {
        // Depth 64 still passes, 65 stops the parse.
        if (depth > kFocusAssertionsMaximumDepth) throw FocusAssertionsTooDeep{};
        return true;
    };
    json assertions;
    try {
        assertions = json::parse(text, limitDepth);
    } catch (const json::exception&) {
        return false;
    } catch (const FocusAssertionsTooDeep&) {
        return false;
    }
    if (!assertions.is_object()) return false;
    const auto data = assertions.find("data");
    if (data == assertions.end() || !isListOfObjects(*data) || data->empty()) return false;
    // Only the first object counts, and front needs the emptiness check above.
    const json& first = data->front();
    const auto records = first.find("storeAssertionRecords");
    return records != first.end() && isListOfObjects(*records) && !records->empty();
}

bool readFocusAssertions(const std::filesystem::path& home) {
    std::ifstream file(home / kFocusAssertionsPath, std::ios::binary);
    if (!file) return false;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return !file.bad() && focusAssertionsShowAFocus(text);
}

}  // namespace vell
