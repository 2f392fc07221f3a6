#include "Shared/Lorvick/Attribute.h"

#include "Shared/Lorvick/RawTextTable.h"

namespace vell::lorvick {

namespace {

const RawTextTable<Attribute>& table() {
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

std::string_view RawValueTraits<Attribute>::of(Attribute member) { return table().rawText(member); }

std::optional<Attribute> RawValueTraits<Attribute>::from(std::string_view raw) { return table().member(raw); }

}  // namespace vell::lorvick
