/*
 * Starts the welcome slide's opening by resetting two observables at once and leaving their later
 * changes to a timed sequence.
 */
#include "Vell/UI/Tour/VellWelcomeModel.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"

namespace vell {

using namespace std::chrono_literals;

void VellWelcomeModel::restart() {
    requireMainActor();
    iconAppeared_.set(false);
    itemsHidden_.set(true);
    // Each delay counts from the step before: 50 ms, then 50 + 550 = 600 ms, then 600 + 2000 =
    // 2600 ms.
    restartTask_.play({{50ms, [this] { iconAppeared_.set(true); }},
                       {550ms, [this] { itemsHidden_.set(false); }},
                       {2s, [this] { itemsHidden_.set(true); }}});
}

std::string VellWelcomeModel::toggleLabel() const {
    return itemsHidden_.get() ? localized("Show menu bar items") : localized("Hide menu bar items");
}

}  // namespace vell
