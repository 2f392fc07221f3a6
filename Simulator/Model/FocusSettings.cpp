/*
 * Keeps the Focus that is on and works out what a change means for its filter: an absent result
 * means nothing to perform, a JSON null means perform it without a profile. The old Focus must be
 * examined before it is replaced.
 */
#include "Simulator/Model/FocusSettings.h"

namespace vell::sim {

std::optional<nlohmann::json> FocusSettings::turnOn(Focus focus) {
    const bool heldFilter = currentFilterProfile().has_value();
    active_ = std::move(focus);
    if (active_->filterProfile) return active_->filterProfile;
    if (heldFilter) return nlohmann::json();
    return std::nullopt;
}

std::optional<nlohmann::json> FocusSettings::turnOff() {
    const bool heldFilter = currentFilterProfile().has_value();
    active_.reset();
    if (heldFilter) return nlohmann::json();
    return std::nullopt;
}

std::optional<nlohmann::json> FocusSettings::currentFilterProfile() const {
    if (!active_) return std::nullopt;
    return active_->filterProfile;
}

}  // namespace vell::sim
