#pragma once

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Shared/Lorvick/AXError.h"
#include "Shared/Lorvick/ElementStorage.h"

#include <mutex>
#include <string>
#include <vector>

namespace vell::lorvick::detail {

// Runs one call of the bound platform on the element with the element's lock held, and gives the call's code.
template <class Call>
AXErrorCode callLocked(ElementStorage& storage, Call&& call) {
    std::lock_guard lock(storage.lock);
    return call(PlatformBinding::platform().accessibility(), storage.state.element);
}

// Whether a read found a value: false for the codes that mean there is none; any other failure is thrown.
inline bool foundValue(AXErrorCode code) {
    if (meansNoValue(code)) return false;
    if (code != AXErrorCode::success) throw AXError(code);
    return true;
}

// The names a platform list call gives for the element; empty when there is nothing to list.
template <class Call>
std::vector<std::string> namesOf(ElementStorage& storage, Call&& call) {
    std::vector<std::string> names;
    const AXErrorCode code = callLocked(storage, [&](Accessibility& platform, const AXUIElementRef& element) {
        return call(platform, element, names);
    });
    if (!foundValue(code)) return {};
    return names;
}

}  // namespace vell::lorvick::detail
