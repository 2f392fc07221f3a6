/*
 * Picks one tint out of the stored appearance configuration, and hashes tints so that they can
 * serve as keys.
 */
#include "Vell/UI/Kit/MenuBarContainerTint.h"

namespace vell {

MenuBarContainerTint MenuBarContainerTint::configured(const MenuBarAppearanceConfigurationV2& configuration,
                                                      SystemAppearance appearance) {
    const MenuBarAppearancePartialConfiguration& partial = configuration.currentPartialConfiguration(appearance);
    // Filled by position, so this order must follow the struct's field order.
    return {partial.tintKind, partial.tintColor, partial.tintGradient, kConfiguredOpacity};
}

}  // namespace vell

std::size_t std::hash<vell::MenuBarContainerTint>::operator()(const vell::MenuBarContainerTint& tint) const {
    // Mixes in the same four fields that equality compares, so equal tints hash alike.
    std::size_t seed = static_cast<std::size_t>(tint.kind);
    vell::hashInto(seed, vell::hashOf(tint.color));
    vell::hashInto(seed, std::hash<vell::ZelGradient>{}(tint.gradient));
    vell::hashNumberInto(seed, tint.opacity);
    return seed;
}
