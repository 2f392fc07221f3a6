/*
 * Reads typed values out of a message while carrying the keys that led to them. A reader checks
 * the stored type before converting, so a mismatch surfaces as a MessageDecodingError at this
 * value's path. Stepping into a key or a list element gives a new view whose path is one key
 * longer and which points into the same message.
 */
#include "Shared/Messages/MessageValue.h"

#include <fmt/format.h>

namespace vell::messages {
namespace {

// What a mismatched value was, for the error's description; numbers are shown as they are, so that an integer
// out of its field's range explains itself.
std::string foundDescription(const XPCMessage& value) {
    switch (value.type()) {
        case XPCMessage::value_t::object: return "a keyed container";
        case XPCMessage::value_t::array: return "an unkeyed list";
        case XPCMessage::value_t::string: return "text";
        case XPCMessage::value_t::binary: return "bytes";
        case XPCMessage::value_t::boolean: return "a flag";
        case XPCMessage::value_t::null: return "null";
        // Numbers end up here: 300 read as an 8-bit unsigned field gives "Expected an unsigned
        // 8-bit integer but found 300."
        default: return value.dump();
    }
}

}  // namespace

MessageValue::MessageValue(const XPCMessage& value, CodingPath codingPath)
    : value_(&value), codingPath_(std::move(codingPath)) {}

bool MessageValue::contains(std::string_view key) const {
    requireKeyedContainer();
    return value_->contains(key);
}

MessageValue MessageValue::operator[](std::string_view key) const {
    requireKeyedContainer();
    const auto found = value_->find(key);
    if (found == value_->end()) {
        // The path includes the missing key itself, so a "sourcePIDs" case without its payload
        // fails at sourcePIDs._0.
        throw MessageDecodingError(MessageDecodingError::Kind::keyNotFound, pathTo(key),
                                   fmt::format("No value for key \"{}\".", key));
    }
    return MessageValue(*found, pathTo(key));
}

std::optional<MessageValue> MessageValue::ifPresent(std::string_view key) const {
    requireKeyedContainer();
    const auto found = value_->find(key);
    // A null counts as absent here, whereas operator[] returns it as a value and leaves the
    // decision to the reader.
    if (found == value_->end() || found->is_null()) return std::nullopt;
    return MessageValue(*found, pathTo(key));
}

MessageValue MessageValue::nestedContainer(std::string_view key) const {
    MessageValue nested = (*this)[key];
    // Checked on the nested view, so that a mismatch is reported at the key and not at its parent.
    nested.requireKeyedContainer();
    return nested;
}

double MessageValue::real() const {
    // Integers are numbers too, so a stored 3 reads as 3.0.
    if (!value_->is_number()) typeMismatch("a number");
    return value_->get<double>();
}

bool MessageValue::flag() const {
    if (!value_->is_boolean()) typeMismatch("a flag");
    return value_->get<bool>();
}

std::string MessageValue::text() const {
    if (!value_->is_string()) typeMismatch("text");
    return value_->get<std::string>();
}

std::vector<std::uint8_t> MessageValue::bytes() const {
    if (!value_->is_binary()) typeMismatch("bytes");
    const auto& buffer = value_->get_binary();
    return {buffer.begin(), buffer.end()};
}

void MessageValue::fail(MessageDecodingError::Kind kind, std::string debugDescription) const {
    throw MessageDecodingError(kind, codingPath_, std::move(debugDescription));
}

std::vector<MessageValue> MessageValue::elements() const {
    if (!value_->is_array()) typeMismatch("an unkeyed list");
    std::vector<MessageValue> elements;
    elements.reserve(value_->size());
    for (std::size_t index = 0; index < value_->size(); ++index) {
        // The index becomes a path key, counted from zero: the third element under sourcePIDs._0
        // is sourcePIDs._0.2.
        elements.emplace_back((*value_)[index], pathTo(std::to_string(index)));
    }
    return elements;
}

void MessageValue::requireKeyedContainer() const {
    if (!value_->is_object()) typeMismatch("a keyed container");
}

CodingPath MessageValue::pathTo(std::string_view key) const {
    CodingPath path = codingPath_;
    path.emplace_back(key);
    return path;
}

void MessageValue::typeMismatch(std::string_view expected) const {
    fail(MessageDecodingError::Kind::typeMismatch,
         fmt::format("Expected {} but found {}.", expected, foundDescription(*value_)));
}

// Puts this value's path in front of the error's: a record at captureBatch._0 that fails at
// requestID is reported at captureBatch._0.requestID. A new error is needed because the what()
// text is composed at construction.
void MessageValue::rethrowWithin(const MessageDecodingError& error) const {
    CodingPath path = codingPath_;
    path.insert(path.end(), error.codingPath().begin(), error.codingPath().end());
    throw MessageDecodingError(error.kind(), std::move(path), error.debugDescription());
}

std::string MessageValue::integerTypeName(bool isSigned, std::size_t byteCount) {
    return fmt::format("{} {}-bit integer", isSigned ? "a signed" : "an unsigned", byteCount * 8);
}

}  // namespace vell::messages
