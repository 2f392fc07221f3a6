/*
 * Turns the outcome of a layout reset into the status line's words and tells whether they read as
 * a warning, testing which alternative the variant holds; only plain success is no warning.
 */
#include "Vell/UI/Layout/LayoutResetStatus.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"

namespace vell {

namespace {

std::string successMessage(LayoutResetTarget target) {
    switch (target) {
    case LayoutResetTarget::visible: return localized("Items were moved to the Visible section.");
    case LayoutResetTarget::hidden: return localized("Layout reset. Items were moved to the Hidden section.");
    case LayoutResetTarget::alwaysHidden:
        return localized("Layout reset. Items were moved to the Always Hidden section.");
    }
    // Only a value outside the three cases above gets here, and it gives an empty line.
    return {};
}

}  // namespace

std::string message(const LayoutResetStatus& status) {
    if (const auto* succeeded = std::get_if<LayoutResetSucceeded>(&status)) return successMessage(succeeded->target);
    if (const auto* partly = std::get_if<LayoutResetPartlyFailed>(&status)) {
        // The %lld placeholder reads a 64-bit integer, so the int count is widened to match it.
        return formatLocalized(localized("Reset completed with %lld item(s) that could not be moved. Check the menu "
                                         "bar and try again if needed."),
                               static_cast<std::int64_t>(partly->unmovedItems));
    }
    // With the other two alternatives ruled out above, the failure is the one left to read.
    return formatLocalized(localized("Reset failed: %@"), std::get<LayoutResetFailed>(status).description);
}

bool isWarning(const LayoutResetStatus& status) { return !std::holds_alternative<LayoutResetSucceeded>(status); }

}  // namespace vell
