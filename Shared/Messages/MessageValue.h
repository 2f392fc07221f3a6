#pragma once

#include "Platform/Coding/Json.h"
#include "Platform/XPC/XPCMessage.h"
#include "Shared/Messages/MessageDecodingError.h"
#include "Platform/Coding/ExactInteger.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace vell::messages {

using CodingPath = std::vector<std::string>;

// One value of a message being decoded, together with the keys that lead to it, so that every failure says where
// in the message it happened. Readers throw MessageDecodingError; the viewed message must outlive the view.
class MessageValue {
public:
    MessageValue(const XPCMessage& value, CodingPath codingPath);

    const CodingPath& codingPath() const noexcept { return codingPath_; }
    bool isNull() const noexcept { return value_->is_null(); }

    // Keyed containers; each throws typeMismatch when this value is not one.
    bool contains(std::string_view key) const;
    // keyNotFound when the key is missing.
    MessageValue operator[](std::string_view key) const;
    // None when the key is missing or holds null.
    std::optional<MessageValue> ifPresent(std::string_view key) const;
    // The keyed container under a required key.
    MessageValue nestedContainer(std::string_view key) const;

    // The elements of an unkeyed list, each at its index, read with `decodeElement`.
    template <class DecodeElement>
    auto list(DecodeElement decodeElement) const {
        std::vector<std::remove_cvref_t<std::invoke_result_t<DecodeElement, const MessageValue&>>> decoded;
        for (const MessageValue& element : elements()) decoded.push_back(std::invoke(decodeElement, element));
        return decoded;
    }

    // Only an integer that T holds exactly: another width's value is a type mismatch too.
    template <std::integral T>
    T integer() const {
        if (const auto number = exactInteger<T>(*value_)) return *number;
        typeMismatch(integerTypeName(std::is_signed_v<T>, sizeof(T)));
    }
    double real() const;
    bool flag() const;
    std::string text() const;
    std::vector<std::uint8_t> bytes() const;

    // A record of these messages (its from_json throws MessageDecodingError, placed relative to the record).
    template <class Record>
    Record decode() const {
        try {
            return value_->template get<Record>();
        } catch (const MessageDecodingError& error) {
            rethrowWithin(error);
        }
    }

    // A keyed record coded elsewhere, whose from_json throws RecordError: its failures become this coder's.
    template <class Record, class RecordError>
    Record decodeForeign() const {
        requireKeyedContainer();
        try {
            return value_->template get<Record>();
        } catch (const RecordError& error) {
            fail(MessageDecodingError::Kind::dataCorrupted, error.what());
        }
    }

    [[noreturn]] void fail(MessageDecodingError::Kind kind, std::string debugDescription) const;

private:
    std::vector<MessageValue> elements() const;
    void requireKeyedContainer() const;
    CodingPath pathTo(std::string_view key) const;
    [[noreturn]] void typeMismatch(std::string_view expected) const;
    [[noreturn]] void rethrowWithin(const MessageDecodingError& error) const;
    static std::string integerTypeName(bool isSigned, std::size_t byteCount);

    const XPCMessage* value_;
    CodingPath codingPath_;
};

}  // namespace vell::messages
