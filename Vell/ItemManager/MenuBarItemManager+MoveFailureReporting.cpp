/*
 * Records failed automatic moves in a list on the manager and logs them. Failures that an
 * EventError marks as expected are dropped, as is everything while there is no app state.
 */
#include "Vell/ItemManager/MenuBarItemManager.h"

#include "Vell/ItemManager/EventError.h"

namespace vell {

namespace {

// Needs a non-null error, since rethrowing a null exception_ptr is undefined. Exceptions of other
// types count as unexpected and so get reported.
bool isExpectedFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EventError& eventError) {
        return eventError.isExpected();
    } catch (...) {
        return false;
    }
}

}  // namespace

Task<void> MenuBarItemManager::reportAutomaticMoveFailure(MenuBarItem item, std::optional<MoveDestination> destination,
                                                          std::optional<MenuBarSectionName> expectedSection,
                                                          std::exception_ptr error, std::string requester) {
    if (!appState.get() || isExpectedFailure(error)) co_return;
    AutomaticMoveFailure failure{std::move(item), std::move(destination), expectedSection, errorDescription(error),
                                 "Automatic move requested by " + requester + "."};
    // The log line reads from failure, so it has to come before the move into the list.
    log_.info("reportAutomaticMoveFailure: " + failure.item.logDescription() + " failed to move: " + failure.error +
              "; " + failure.note);
    automaticMoveFailures.modify([&](auto& failures) { failures.push_back(std::move(failure)); });
}

}  // namespace vell
