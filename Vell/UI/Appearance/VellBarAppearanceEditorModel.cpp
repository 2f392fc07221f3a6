/*
 * Supplies the tint choices and the binding behind the override toggle. A write through that
 * binding copies the whole configuration, changes the bar's part and stores the copy with a single
 * set.
 */
#include "Vell/UI/Appearance/VellBarAppearanceEditorModel.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/MenuBar/Appearance/ResolvedVellBarAppearance.h"

namespace vell {

VellBarAppearanceEditorModel::VellBarAppearanceEditorModel(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                                           Host& host)
    : configuration_(std::move(configuration)), host_(host) {
    requireMainActor();
}

const std::vector<std::pair<std::string, MenuBarTintKind>>& VellBarAppearanceEditorModel::tintChoices() {
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const std::vector<std::pair<std::string, MenuBarTintKind>> choices{
        {"None", MenuBarTintKind::noTint}, {"Solid", MenuBarTintKind::solid}, {"Gradient", MenuBarTintKind::gradient}};
    return choices;
}

ViewBinding<bool> VellBarAppearanceEditorModel::overridesMenuBar() const {
    requireMainActor();
    // Both functions capture this model, so the binding must not be used after the model has gone.
    return {[this] { return current().overridesMenuBar; },
            [this](bool overrides) {
                MenuBarAppearanceConfigurationV2 next = configuration_.get();
                if (overrides) {
                    // The look is resolved from the copy before the assignment changes it, so it
                    // still reflects the settings that applied until this write.
                    next.vellBarAppearance = VellBarAppearance::fromResolved(next.resolvedVellBarAppearance(host_));
                } else {
                    next.vellBarAppearance.overridesMenuBar = false;
                }
                configuration_.set(std::move(next));
            }};
}

}  // namespace vell
