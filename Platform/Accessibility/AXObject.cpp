/*
 * Turns the alternative an AXObject holds into a fixed type number by visiting its variant
 * storage. The numbers are constants of this code, so no platform call is made, and axTypeID
 * equals axListTypeID exactly when the object holds a List.
 */
#include "Platform/Accessibility/AXObject.h"

namespace vell {

namespace {

// Fixed numbers for the kinds of value; the ones the platform's plain objects share with Core Foundation are
// the same as on a Mac.
constexpr std::uint64_t kTextTypeID = 7;
constexpr std::uint64_t kNullTypeID = 16;
constexpr std::uint64_t kDictionaryTypeID = 18;
constexpr std::uint64_t kListTypeID = 19;
constexpr std::uint64_t kBooleanTypeID = 21;
constexpr std::uint64_t kNumberTypeID = 22;
constexpr std::uint64_t kElementTypeID = 70;
constexpr std::uint64_t kWrappedValueTypeID = 71;

// std::visit needs an overload for each alternative of AXObject::Storage, so a new alternative
// needs a decision here too.
struct TypeIDOf {
    std::uint64_t operator()(const AXObject::Null&) const { return kNullTypeID; }
    std::uint64_t operator()(const AXUIElementRef&) const { return kElementTypeID; }
    // Points, sizes, rectangles, ranges and errors share one number; telling them apart takes
    // AXObject::is or as.
    std::uint64_t operator()(const Point&) const { return kWrappedValueTypeID; }
    std::uint64_t operator()(const Size&) const { return kWrappedValueTypeID; }
    std::uint64_t operator()(const Rect&) const { return kWrappedValueTypeID; }
    std::uint64_t operator()(const AXRange&) const { return kWrappedValueTypeID; }
    std::uint64_t operator()(const AXErrorValue&) const { return kWrappedValueTypeID; }
    std::uint64_t operator()(const std::string&) const { return kTextTypeID; }
    // Integers and reals share a number, but truth values do not: AXObject(1) gives 22,
    // AXObject(true) gives 21.
    std::uint64_t operator()(std::int64_t) const { return kNumberTypeID; }
    std::uint64_t operator()(double) const { return kNumberTypeID; }
    std::uint64_t operator()(bool) const { return kBooleanTypeID; }
    std::uint64_t operator()(const AXObject::List&) const { return kListTypeID; }
    std::uint64_t operator()(const AXObject::Dictionary&) const { return kDictionaryTypeID; }
};

}  // namespace

std::uint64_t axTypeID(const AXObject& object) { return std::visit(TypeIDOf{}, object.storage()); }

std::uint64_t axListTypeID() { return kListTypeID; }

}  // namespace vell
