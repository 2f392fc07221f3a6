/*
 * Cuts a JSON array's text into one slice per element, and judges whether a text is JSON with the
 * size of its numbers left out of account. The scanner moves a single position forward and watches
 * only strings and nesting depth. The validity check writes well-formed numbers as 0 and hands the
 * result to the JSON library. The slices are views into the caller's text, which must outlive
 * them.
 */
#include "Vell/Automation/JsonArrayElements.h"

#include "Platform/Coding/Json.h"

#include <cstddef>
#include <algorithm>

namespace vell {

namespace {

constexpr std::string_view kJsonWhiteSpace = " \t\n\r";

class ArrayScanner {
public:
    explicit ArrayScanner(std::string_view text) : text_(text) {}

    // Meant for one call per scanner, since the position is not reset. For "[1, {"a":2}]" the
    // slices are "1" and " {"a":2}": white space after a comma stays in the slice.
    std::optional<std::vector<std::string_view>> elements() {
        skipWhiteSpace();
        if (!take('[')) return std::nullopt;
        std::vector<std::string_view> elements;
        skipWhiteSpace();
        // An empty array is settled here, because the loop below reads at least one element.
        // "[1,]" therefore gives "1" and an empty slice, which fails once it is parsed.
        if (!take(']')) {
            do {
                const auto element = nextElement();
                if (!element) return std::nullopt;
                elements.push_back(*element);
            } while (take(','));
            if (!take(']')) return std::nullopt;
        }
        skipWhiteSpace();
        // Anything but white space after the closing bracket means that the text is more than one
        // array.
        if (position_ != text_.size()) return std::nullopt;
        return elements;
    }

private:
    // Up to the next comma or closing bracket outside strings and nested containers.
    std::optional<std::string_view> nextElement() {
        const std::size_t start = position_;
        // Brackets and braces share one count, so a mismatched pair such as "{]" passes as an
        // element and is left to the parser.
        std::size_t depth = 0;
        while (position_ < text_.size()) {
            const char character = text_[position_];
            if (character == '"') {
                if (!skipString()) return std::nullopt;
                // The position already stands past the closing quote, so the step at the loop's
                // end must be skipped.
                continue;
            }
            if (character == '[' || character == '{') {
                ++depth;
            } else if (character == ']' || character == '}') {
                // At depth 0 a closing bracket belongs to the array itself; it is left in place
                // for the caller to take.
                if (depth == 0) break;
                --depth;
            } else if (character == ',' && depth == 0) {
                break;
            }
            ++position_;
        }
        if (position_ == text_.size()) return std::nullopt;
        return text_.substr(start, position_ - start);
    }

    // Past the closing quote of the string that starts here.
    bool skipString() {
        ++position_;
        while (position_ < text_.size()) {
            const char character = text_[position_++];
            if (character == '"') return true;
            // The escaped character is passed over unseen, so \" does not end the string. A
            // backslash at the very end moves the position one past the size, which the loop's
            // "less than" test still stops.
            if (character == '\\') ++position_;
        }
        return false;
    }

    void skipWhiteSpace() {
        while (position_ < text_.size() && kJsonWhiteSpace.find(text_[position_]) != std::string_view::npos) {
            ++position_;
        }
    }

    bool take(char expected) {
        if (position_ >= text_.size() || text_[position_] != expected) return false;
        ++position_;
        return true;
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

bool isNumberCharacter(char character) {
    return (character >= '0' && character <= '9') || character == '-' || character == '+' || character == '.' ||
           character == 'e' || character == 'E';
}

// JSON's number grammar: a minus, an integer part without leading zeros, a fraction, an exponent.
bool isWellFormedNumber(std::string_view run) {
    std::size_t position = 0;
    // Tests the current character against a set without consuming it; false at the end of the run.
    const auto at = [&](auto... characters) { return position < run.size() && ((run[position] == characters) || ...); };
    const auto digits = [&] {
        const std::size_t start = position;
        while (position < run.size() && run[position] >= '0' && run[position] <= '9') ++position;
        return position > start;
    };
    if (at('-')) ++position;
    // A leading zero must stand alone: "01" leaves the 1 unread and fails the final length check.
    if (at('0')) {
        ++position;
    } else if (!digits()) {
        return false;
    }
    // The comma operator steps over the point before digits are required, so "1." is refused.
    if (at('.') && (++position, !digits())) return false;
    if (at('e', 'E')) {
        ++position;
        if (at('+', '-')) ++position;
        if (!digits()) return false;
    }
    return position == run.size();
}

// The text with every well-formed number outside strings written as 0; any other run of number characters (the
// "e" of "true" among them) is left for the parser to judge.
std::string withNumbersAsZero(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const char character = text[position];
        if (character == '"') {
            const std::size_t start = position++;
            while (position < text.size() && text[position] != '"') position += text[position] == '\\' ? 2 : 1;
            // An unterminated string or a final backslash can carry the position past the end; the
            // bound keeps the slice and the outer loop inside the text.
            position = std::min(position + 1, text.size());
            result.append(text.substr(start, position - start));
        } else if (isNumberCharacter(character)) {
            const std::size_t start = position;
            while (position < text.size() && isNumberCharacter(text[position])) ++position;
            const std::string_view run = text.substr(start, position - start);
            // "[1e999]" becomes "[0]", while "01" is copied as it is and makes the parser refuse
            // the text.
            result.append(isWellFormedNumber(run) ? std::string_view("0") : run);
        } else {
            result += character;
            ++position;
        }
    }
    return result;
}

}  // namespace

bool isJsonWhateverItsNumbers(std::string_view text) { return nlohmann::json::accept(withNumbersAsZero(text)); }

std::optional<std::vector<std::string_view>> jsonArrayElements(std::string_view text) {
    return ArrayScanner(text).elements();
}

}  // namespace vell
