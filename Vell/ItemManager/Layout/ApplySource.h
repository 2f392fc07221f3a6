#pragma once

namespace vell {

// Where a layout apply's layout comes from: a profile (an explicit apply, a re-apply, a re-sort), or the item
// manager's own saved section order (the saved-layout restore, the group order). The profile bookkeeping exists
// only for `profile`; every operation of it leaves everything untouched for `savedOrder`.
enum class ApplySource { profile, savedOrder };

}  // namespace vell
