/*
 * Converts actions to and from their platform names through a single table, built on the first
 * conversion.
 */
#include "Shared/Lorvick/Action.h"

#include "Shared/Lorvick/RawTextTable.h"

namespace vell::lorvick {

namespace {

const RawTextTable<Action>& actionTable() {
    // By the usual rule deleteAction would become "AXDeleteAction", so its name is given outright.
    static const RawTextTable<Action> instance({
#define LORVICK_MEMBER(member) #member,
        LORVICK_ACTION_MEMBERS(LORVICK_MEMBER)
#undef LORVICK_MEMBER
    }, {
        {Action::deleteAction, "AXDelete"},
    });
    return instance;
}

}  // namespace

std::string_view RawValueTraits<Action>::of(Action member) { return actionTable().rawText(member); }

std::optional<Action> RawValueTraits<Action>::from(std::string_view raw) { return actionTable().member(raw); }

}  // namespace vell::lorvick
