/*
 * Copies the texts of an error into plain fields, so they stay readable after the exception itself
 * is gone.
 */
#include "Vell/App/LocalizedError.h"

#include <exception>

namespace vell {

LocalizedErrorWrapper::LocalizedErrorWrapper(const std::exception& error) {
    // This casts sideways to a base mixed in beside std::exception; for an ordinary error it gives
    // null, and the three optional texts stay empty.
    const auto* localized = dynamic_cast<const LocalizedError*>(&error);
    if (!localized) {
        description = error.what();
        return;
    }
    description = localized->errorDescription();
    reason = localized->failureReason();
    anchor = localized->helpAnchor();
    suggestion = localized->recoverySuggestion();
}

}  // namespace vell
