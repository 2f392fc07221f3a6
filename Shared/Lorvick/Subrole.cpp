/*
 * Maps Subrole members to platform texts and back through one shared table, made on first use and
 * indexed by enumerator value.
 */
#include "Shared/Lorvick/Subrole.h"

#include "Shared/Lorvick/RawTextTable.h"

namespace vell::lorvick {

namespace {

// Without its exception, switchSubrole would get the derived text "AXSwitchSubrole" instead of
// "AXSwitch".
const RawTextTable<Subrole>& subroleTable() {
    static const RawTextTable<Subrole> instance({
#define LORVICK_MEMBER(member) #member,
        LORVICK_SUBROLE_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
    }, {
        {Subrole::switchSubrole, "AXSwitch"},
    });
    return instance;
}

}  // namespace

std::string_view RawValueTraits<Subrole>::of(Subrole member) { return subroleTable().rawText(member); }

std::optional<Subrole> RawValueTraits<Subrole>::from(std::string_view raw) { return subroleTable().member(raw); }

}  // namespace vell::lorvick
