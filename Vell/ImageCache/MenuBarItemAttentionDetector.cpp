/*
 * Stores timestamped fingerprints per tag and judges blinking by walking them in the order they
 * were recorded. Only record prunes, and only the tag it is given, so isSeekingAttention applies
 * the window again to leave out samples that have aged since.
 */
#include "Vell/ImageCache/MenuBarItemAttentionDetector.h"

#include <unordered_set>

namespace vell {

void MenuBarItemAttentionDetector::record(std::int64_t fingerprint, const MenuBarItemTag& tag, double now) {
    std::vector<Sample>& list = samples[tag];
    list.push_back(Sample{fingerprint, now});
    std::erase_if(list, [&](const Sample& sample) { return now - sample.timestamp > configuration.window; });
}

bool MenuBarItemAttentionDetector::isSeekingAttention(const MenuBarItemTag& tag, double now) const {
    const auto entry = samples.find(tag);
    if (entry == samples.end()) return false;
    std::vector<std::int64_t> recent;
    for (const Sample& sample : entry->second) {
        if (now - sample.timestamp <= configuration.window) recent.push_back(sample.fingerprint);
    }
    if (recent.size() < 2) return false;

    std::int64_t changes = 0;
    std::int64_t revisits = 0;
    // The fingerprints before the previous sample: a change to one of them returns to an earlier picture.
    std::unordered_set<std::int64_t> earlier;
    for (std::size_t index = 1; index < recent.size(); ++index) {
        // With the default limits, fingerprints 1, 2, 1, 2 give three changes, two revisits and
        // two distinct states, which qualifies; 1, 2, 3, 4 also give three changes but no revisit,
        // and do not.
        if (recent[index] != recent[index - 1]) {
            ++changes;
            if (earlier.contains(recent[index])) ++revisits;
        }
        earlier.insert(recent[index - 1]);
    }
    const std::unordered_set<std::int64_t> distinct(recent.begin(), recent.end());
    return changes >= configuration.minimumChanges && revisits >= configuration.minimumRevisits &&
           static_cast<std::int64_t>(distinct.size()) <= configuration.maximumDistinctStates;
}

}  // namespace vell
