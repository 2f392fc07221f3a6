/*
 * Puts each mockup's value back to its start and then plays timed changes through the same setters
 * that clicks use. The scripts capture the model itself, which is sound because the model owns the
 * demonstration and its end cancels the script.
 */
#include "Vell/UI/Tour/TourMockupModels.h"

#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"

namespace vell {

using namespace std::chrono_literals;

void VellManagementMockupModel::restart() {
    requireMainActor();
    itemsHidden_.set(true);
    restartTask_.play({{1s, [this] { itemsHidden_.set(false); }}});
}

void VellAppearanceMockupModel::restart() {
    requireMainActor();
    styleIndex_.set(0);
    // Each pause counts from the step before, so the second change comes at 1100 + 1750 = 2850 ms.
    restartTask_.play({{1100ms, [this] { select(1); }}, {1750ms, [this] { select(2); }}});
}

void VellHotkeysMockupModel::restart() {
    requireMainActor();
    itemsVisible_.set(false);
    restartTask_.play({{1s, [this] { toggleItems(); }}});
}

const std::vector<VellProfilesMockupModel::FocusMode>& VellProfilesMockupModel::focusModes() {
    // Built at the first call and kept, so the names stay in the language found then. The order
    // defines what focusIndex means.
    static const std::vector<FocusMode> modes{
        {localized("onboarding.mockup.profiles.work"), "briefcase.fill", {"wifi", "airpods", "battery.75"}},
        {localized("onboarding.mockup.profiles.personal"), "house.fill", {"speaker.wave.2", "airpods", "wifi"}},
        {localized("onboarding.mockup.profiles.travel"), "airplane", {"wifi.slash", "personalhotspot", "battery.25"}},
    };
    return modes;
}

void VellProfilesMockupModel::restart() {
    requireMainActor();
    focusIndex_.set(0);
    restartTask_.play({{1100ms, [this] { select(1); }}, {1750ms, [this] { select(2); }}});
}

}  // namespace vell
