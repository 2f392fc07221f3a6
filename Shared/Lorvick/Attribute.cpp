/*
 * Converts attributes to and from their platform names through a single table, built on the first
 * conversion.
 */
#include "Shared/Lorvick/Attribute.h"

#include "Shared/Lorvick/RawTextTable.h"

namespace vell::lorvick {

namespace {

const RawTextTable<Attribute>& attributeTable() {
    // Raising the first letter alone would give "AXUrl" and "AXRtfForRangeParameterized", so both
    // names are spelled out here.
    static const RawTextTable<Attribute> instance({
#define LORVICK_MEMBER(member) #member,
        LORVICK_ATTRIBUTE_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
    }, {
        {Attribute::url, "AXURL"},
        {Attribute::rtfForRangeParameterized, "AXRTFForRangeParameterized"},
    });
    return instance;
}

}  // namespace

std::string_view RawValueTraits<Attribute>::of(Attribute member) { return attributeTable().rawText(member); }

std::optional<Attribute> RawValueTraits<Attribute>::from(std::string_view raw) { return attributeTable().member(raw); }

}  // namespace vell::lorvick
