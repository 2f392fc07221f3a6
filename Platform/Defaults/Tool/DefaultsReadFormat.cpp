#include "Platform/Defaults/Tool/DefaultsReadFormat.h"

#include "Platform/Defaults/Overloaded.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>

namespace vell {

namespace {

constexpr std::size_t kIndentStep = 4;

// Inside collections the macOS tool leaves only strings of ASCII letters and digits unquoted.
bool isBareCharacter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9');
}

std::string quotedIfNeeded(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), isBareCharacter)) {
        return std::string(text);
    }
    std::string quoted = "\"";
    for (const char character : text) {
        switch (character) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            case '\t': quoted += "\\t"; break;
            default: quoted += character;
        }
    }
    return quoted + "\"";
}

std::string formatReal(double real) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, real);
    return std::string(text, result.ptr);
}

// Straight from the seconds, since the system clock's own conversion overflows centuries away; the year in four
// digits, as the macOS tool prints the distant past ("0001-01-01 00:00:00 +0000").
std::string formatDate(PlistDate date) {
    const std::time_t seconds = std::chrono::floor<std::chrono::seconds>(date).time_since_epoch().count();
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

// Hexadecimal in groups of four bytes.
std::string formatData(const PlistData& data) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text = "<";
    for (std::size_t index = 0; index < data.size(); ++index) {
        if (index > 0 && index % 4 == 0) {
            text += ' ';
        }
        text += kDigits[data[index] >> 4];
        text += kDigits[data[index] & 0xf];
    }
    return text + ">";
}

std::string format(const PlistValue& value, std::size_t indent, bool nested);

std::string formatArray(const PlistArray& array, std::size_t indent) {
    const std::string itemIndent(indent + kIndentStep, ' ');
    std::string text = "(\n";
    for (std::size_t index = 0; index < array.size(); ++index) {
        text += itemIndent + format(array[index], indent + kIndentStep, true);
        text += index + 1 < array.size() ? ",\n" : "\n";
    }
    return text + std::string(indent, ' ') + ")";
}

std::string formatDictionary(const PlistDictionary& dictionary, std::size_t indent) {
    const std::string entryIndent(indent + kIndentStep, ' ');
    std::string text = "{\n";
    for (const auto& [key, item] : dictionary) {
        text += entryIndent + quotedIfNeeded(key) + " = " + format(item, indent + kIndentStep, true) + ";\n";
    }
    return text + std::string(indent, ' ') + "}";
}

// A string or date printed on its own is bare; inside a collection it is quoted as that form requires.
std::string format(const PlistValue& value, std::size_t indent, bool nested) {
    const auto text = [nested](std::string string) { return nested ? quotedIfNeeded(string) : string; };
    return std::visit(Overloaded{
                          [](bool flag) { return std::string(flag ? "1" : "0"); },
                          [](std::int64_t integer) { return std::to_string(integer); },
                          [](std::uint64_t integer) { return std::to_string(integer); },
                          [](double real) { return formatReal(real); },
                          [&](const std::string& string) { return text(string); },
                          [](const PlistData& data) { return formatData(data); },
                          [&](PlistDate date) { return text(formatDate(date)); },
                          [&](const PlistArray& array) { return formatArray(array, indent); },
                          [&](const PlistDictionary& dictionary) { return formatDictionary(dictionary, indent); },
                      },
                      value.storage);
}

}  // namespace

std::string formatForDefaultsRead(const PlistValue& value) { return format(value, 0, false); }

}  // namespace vell
