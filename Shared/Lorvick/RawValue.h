#pragma once

#include <optional>

namespace vell::lorvick {

// Each enumeration of the library maps its members to raw values (texts, or integers for Orientation) and
// back; RawValueTraits<E> is specialised beside each: `Raw`, `of(member)` and `from(raw)`.
template <class E>
struct RawValueTraits;

template <class E>
auto rawValue(E member) {
    return RawValueTraits<E>::of(member);
}

// The member with exactly this raw value, or none.
template <class E>
std::optional<E> fromRawValue(typename RawValueTraits<E>::Raw raw) {
    return RawValueTraits<E>::from(raw);
}

}  // namespace vell::lorvick
