#include "Pellis/ExtrasMenuBarProbeStore.h"

#include "Platform/Defaults/PlistValueConversion.h"


namespace vell::Pellis {

std::optional<ProbeMemory> ExtrasMenuBarProbeStore::stored() const {
    const auto value = defaults_.value(kKey);
    if (!value) return ProbeMemory{};
    const auto dictionary = asDictionary(*value);
    if (!dictionary) return std::nullopt;
    ProbeMemory memory;
    for (const auto& [bundleIdentifier, count] : *dictionary) {
        const auto misses = asInteger(count);
        if (!misses) return std::nullopt;
        memory.emplace(bundleIdentifier, *misses);
    }
    return memory;
}

ProbeMemory ExtrasMenuBarProbeStore::load() const { return stored().value_or(ProbeMemory{}); }

void ExtrasMenuBarProbeStore::save(const ProbeMemory& memory) const {
    // Compared with the stored value as it is, not as load() reads it: a damaged value reads as empty, yet an
    // empty memory must still replace it.
    if (stored() == memory) return;
    PlistDictionary dictionary;
    for (const auto& [bundleIdentifier, misses] : memory) dictionary.emplace(bundleIdentifier, misses);
    if (!defaults_.set(kKey, std::move(dictionary))) {
        // The memory only saves probes: it holds in memory, and the next save tries again.
        log_.error("Failed to store extras-bar probe memory: " + defaults_.writeFailure().value().message);
        return;
    }
    log_.debug("Stored extras-bar probe memory for " + std::to_string(memory.size()) + " applications");
}

}  // namespace vell::Pellis
