/*
 * Looks the message up once, at construction, and keeps the string that what() points into.
 */
#include "Vell/UI/Layout/GroupMoveStabilizationError.h"

#include "Platform/Bundle/StringCatalog.h"

namespace vell {

GroupMoveStabilizationError::GroupMoveStabilizationError()
    : description_(localized("Couldn't confirm that the group settled into place.")) {}

}  // namespace vell
