#include "Simulator/Model/DefaultsStore.h"

namespace vell::sim {

const nlohmann::json* DefaultsStore::value(std::string_view domain, std::string_view key) const {
    const auto found = domains_.find(domain);
    if (found == domains_.end()) return nullptr;
    const auto entry = found->second.find(key);
    return entry == found->second.end() ? nullptr : &*entry;
}

void DefaultsStore::set(std::string_view domain, std::string_view key, nlohmann::json value) {
    auto found = domains_.find(domain);
    if (found == domains_.end()) found = domains_.emplace(std::string(domain), nlohmann::json::object()).first;
    found->second[std::string(key)] = std::move(value);
}

void DefaultsStore::remove(std::string_view domain, std::string_view key) {
    const auto found = domains_.find(domain);
    if (found != domains_.end()) found->second.erase(std::string(key));
}

std::optional<double> DefaultsStore::preferredPosition(std::string_view domain, std::string_view autosaveName) const {
    const auto* stored = value(domain, statusItemKey(kPreferredPositionKey, autosaveName));
    if (!stored || !stored->is_number()) return std::nullopt;
    return stored->get<double>();
}

void DefaultsStore::setPreferredPosition(std::string_view domain, std::string_view autosaveName, double position) {
    set(domain, statusItemKey(kPreferredPositionKey, autosaveName), position);
}

std::optional<bool> DefaultsStore::statusItemFlag(std::string_view domain, std::string_view keyName,
                                                  std::string_view autosaveName) const {
    const auto* stored = value(domain, statusItemKey(keyName, autosaveName));
    if (!stored || !stored->is_boolean()) return std::nullopt;
    return stored->get<bool>();
}

}  // namespace vell::sim
