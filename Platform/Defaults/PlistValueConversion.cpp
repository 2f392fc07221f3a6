#include "Platform/Defaults/PlistValueConversion.h"

#include <cmath>

namespace vell {

namespace {

// 2^63: the first double above every int64_t.
constexpr double kIntegerLimit = 9223372036854775808.0;

template <typename T>
std::optional<T> exactly(const PlistValue& value) {
    if (const T* stored = value.getIf<T>()) {
        return *stored;
    }
    return std::nullopt;
}

std::optional<std::int64_t> integerFromReal(double real) {
    if (!(real >= -kIntegerLimit && real < kIntegerLimit) || std::trunc(real) != real) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(real);
}

std::optional<double> realFromInteger(std::int64_t integer) {
    const auto real = static_cast<double>(integer);
    if (real >= kIntegerLimit || static_cast<std::int64_t>(real) != integer) {
        return std::nullopt;
    }
    return real;
}

std::optional<double> realFromUpperHalf(std::uint64_t integer) {
    const auto real = static_cast<double>(integer);
    if (real >= 2 * kIntegerLimit || static_cast<std::uint64_t>(real) != integer) {
        return std::nullopt;
    }
    return real;
}

}  // namespace

std::optional<bool> asBool(const PlistValue& value) {
    if (auto stored = exactly<bool>(value)) {
        return stored;
    }
    auto integer = asInteger(value);
    if (integer == 0 || integer == 1) {
        return *integer == 1;
    }
    return std::nullopt;
}

std::optional<std::int64_t> asInteger(const PlistValue& value) {
    if (auto stored = exactly<std::int64_t>(value)) {
        return stored;
    }
    if (const double* real = value.getIf<double>()) {
        return integerFromReal(*real);
    }
    return std::nullopt;
}

std::optional<double> asReal(const PlistValue& value) {
    if (auto stored = exactly<double>(value)) {
        return stored;
    }
    if (const std::int64_t* integer = value.getIf<std::int64_t>()) {
        return realFromInteger(*integer);
    }
    if (const std::uint64_t* integer = value.getIf<std::uint64_t>()) {
        return realFromUpperHalf(*integer);
    }
    return std::nullopt;
}

std::optional<std::string> asString(const PlistValue& value) { return exactly<std::string>(value); }
std::optional<PlistData> asData(const PlistValue& value) { return exactly<PlistData>(value); }
std::optional<PlistDate> asDate(const PlistValue& value) { return exactly<PlistDate>(value); }
std::optional<PlistArray> asArray(const PlistValue& value) { return exactly<PlistArray>(value); }
std::optional<PlistDictionary> asDictionary(const PlistValue& value) { return exactly<PlistDictionary>(value); }

}  // namespace vell
