#include "Platform/Defaults/Tool/WriteValueArguments.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <stdexcept>
#include <string_view>

namespace vell {

namespace {

using Arguments = std::span<const std::string>;
using ScalarParser = PlistValue (*)(const std::string&);

[[noreturn]] void throwUnreadable(const std::string& text, std::string_view kind) {
    throw std::invalid_argument("\"" + text + "\" is not " + std::string(kind));
}

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

template <typename Number>
Number parseNumber(const std::string& text, std::string_view kind) {
    Number number{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end) {
        throwUnreadable(text, kind);
    }
    return number;
}

PlistValue parseString(const std::string& text) { return text; }

PlistValue parseBool(const std::string& text) {
    const std::string word = lowercased(text);
    if (word == "true" || word == "yes" || word == "1") {
        return true;
    }
    if (word == "false" || word == "no" || word == "0") {
        return false;
    }
    throwUnreadable(text, "a boolean");
}

// Every integer a property list holds, from -2^63 to 2^64 - 1; a wider one is refused, never wrapped.
PlistValue parseInteger(const std::string& text) {
    constexpr std::string_view kRange = "an integer from -9223372036854775808 to 18446744073709551615";
    if (text.starts_with('-')) return parseNumber<std::int64_t>(text, kRange);
    return parseNumber<std::uint64_t>(text, kRange);
}
PlistValue parseReal(const std::string& text) { return parseNumber<double>(text, "a number"); }

int hexDigit(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

PlistValue parseData(const std::string& text) {
    if (text.size() % 2 != 0) {
        throwUnreadable(text, "hexadecimal data");
    }
    PlistData bytes;
    for (std::size_t index = 0; index < text.size(); index += 2) {
        const int high = hexDigit(text[index]);
        const int low = hexDigit(text[index + 1]);
        if (high < 0 || low < 0) {
            throwUnreadable(text, "hexadecimal data");
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

const std::map<std::string_view, ScalarParser>& scalarTypes() {
    static const std::map<std::string_view, ScalarParser> types{
        {"-string", parseString}, {"-bool", parseBool},   {"-boolean", parseBool}, {"-int", parseInteger},
        {"-integer", parseInteger}, {"-float", parseReal}, {"-data", parseData},
    };
    return types;
}

// Takes one value off the front: a type flag and its text, or a text that is a string.
PlistValue takeScalar(Arguments& arguments) {
    if (arguments.empty()) {
        throw std::invalid_argument("a value is missing");
    }
    const auto type = scalarTypes().find(arguments.front());
    if (type == scalarTypes().end()) {
        PlistValue text = arguments.front();
        arguments = arguments.subspan(1);
        return text;
    }
    if (arguments.size() < 2) {
        throw std::invalid_argument("a value is missing after " + arguments.front());
    }
    PlistValue value = type->second(arguments[1]);
    arguments = arguments.subspan(2);
    return value;
}

PlistValue parseArray(Arguments arguments) {
    PlistArray items;
    while (!arguments.empty()) {
        items.push_back(takeScalar(arguments));
    }
    return items;
}

PlistValue parseDictionary(Arguments arguments) {
    PlistDictionary entries;
    while (!arguments.empty()) {
        const std::string key = arguments.front();
        arguments = arguments.subspan(1);
        if (arguments.empty()) {
            throw std::invalid_argument("the key \"" + key + "\" has no value");
        }
        entries.insert_or_assign(key, takeScalar(arguments));
    }
    return entries;
}

}  // namespace

PlistValue parseWriteValue(std::span<const std::string> arguments) {
    if (!arguments.empty() && arguments.front() == "-array") {
        return parseArray(arguments.subspan(1));
    }
    if (!arguments.empty() && arguments.front() == "-dict") {
        return parseDictionary(arguments.subspan(1));
    }
    PlistValue value = takeScalar(arguments);
    if (!arguments.empty()) {
        throw std::invalid_argument("unexpected \"" + arguments.front() + "\" after the value");
    }
    return value;
}

}  // namespace vell
