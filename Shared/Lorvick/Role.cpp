/*
 * Answers both directions of the Role mapping from one table built on first use; texts are found
 * by position, so names and enumerators must come from the same macro list.
 */
#include "Shared/Lorvick/Role.h"

#include "Shared/Lorvick/RawTextTable.h"

namespace vell::lorvick {

namespace {

const RawTextTable<Role>& roleTable() {
    static const RawTextTable<Role> instance({
#define LORVICK_MEMBER(member) #member,
        LORVICK_ROLE_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
    }, {
    });
    return instance;
}

}  // namespace

std::string_view RawValueTraits<Role>::of(Role member) { return roleTable().rawText(member); }

std::optional<Role> RawValueTraits<Role>::from(std::string_view raw) { return roleTable().member(raw); }

}  // namespace vell::lorvick
