/*
 * Rewrites identifiers so that an item is found again under a stable key. Normalisation masks
 * changing text in the titles of listed owners, canonicalisation moves module items to Control
 * Center's namespace, and baseIdentifier falls back from a numbered item to its unnumbered form.
 * All three split off the instance suffix, so that the index is handled apart from the title.
 */
#include "Vell/Items/MenuBarItemTag.h"

#include "Vell/Items/InstanceSuffix.h"
#include "Vell/Items/SystemNamespaceNames.h"

#include <algorithm>
#include <array>
#include <regex>

namespace vell {

namespace {

// Readings such as "CPU 12.5%" or "Net 1,2 KB/s" become "CPU #%" and "Net # B/s".
std::string maskNumbers(std::string_view title) {
    // Takes a sign and at most one decimal part, so "-3.5" becomes "#" but "1.234.567" becomes
    // "#.#".
    static const std::regex number(R"([-+]?\d+(?:[.,]\d+)?)");
    static const std::regex rate(R"(#\s*[KMGTPE]?[Bb]\/s)");
    static const std::regex quantity(R"(#\s*[KMGTPE]?[Bb])");
    // Numbers go first because the two unit patterns look for the "#" it leaves: "Mem 8GB" becomes
    // "Mem #GB", then "Mem # B".
    std::string masked = std::regex_replace(std::string(title), number, "#");
    masked = std::regex_replace(masked, rate, "# B/s");
    return std::regex_replace(masked, quantity, "# B");
}

std::string maskWholeTitle(std::string_view) { return "#"; }

// An owner whose item titles carry changing values, and how those titles are masked.
struct VolatileTitleRule {
    std::string_view prefix;  // the owner's namespace and a colon
    std::string (*transform)(std::string_view title);
};

// The closing colon makes the prefix match the whole namespace, not merely the start of a longer
// one.
constexpr std::array<VolatileTitleRule, 2> kVolatileTitleRules = {{
    {"com.bjango.istatmenus.status:", maskNumbers},
    // LyricsX shows the current lyric line as its item's title.
    {"ddddxxx.LyricsX:", maskWholeTitle},
}};

}  // namespace

std::string MenuBarItemTag::normalizedIdentifier(std::string_view identifier) {
    const auto rule = std::ranges::find_if(kVolatileTitleRules, [&](const VolatileTitleRule& candidate) {
        return identifier.starts_with(candidate.prefix);
    });
    if (rule == kVolatileTitleRules.end()) return std::string(identifier);

    const std::string_view rest = identifier.substr(rule->prefix.size());
    std::string normalized(rule->prefix);
    // The suffix is split off before masking, or the index would be masked too: for the first
    // rule, "CPU 12%:2" becomes "CPU #%:2", still distinct from instance 3.
    if (const auto suffix = splitInstanceSuffix(rest)) {
        normalized += rule->transform(suffix->stem);
        normalized += ":";
        normalized += suffix->indexText;
    } else {
        normalized += rule->transform(rest);
    }
    return normalized;
}

std::vector<std::string> MenuBarItemTag::normalizedIdentifiers(std::span<const std::string> identifiers) {
    std::vector<std::string> normalized;
    std::unordered_set<std::string> seen;
    for (const auto& identifier : identifiers) {
        auto key = normalizedIdentifier(identifier);
        // The set takes a copy, which leaves the key intact to be moved into the result.
        if (seen.insert(key).second) normalized.push_back(std::move(key));
    }
    return normalized;
}

std::string MenuBarItemTag::canonicalControlCenterIdentifier(std::string_view identifier) {
    const auto colon = identifier.find(':');
    if (colon == std::string_view::npos) return std::string(identifier);
    const std::string_view controlCenter = SystemNamespaceNames::controlCenter;
    if (identifier.substr(0, colon) == controlCenter) return std::string(identifier);

    const std::string_view rest = identifier.substr(colon + 1);
    const auto suffix = splitInstanceSuffix(rest);
    const std::string_view title = suffix ? suffix->stem : rest;
    // Module titles must match exactly, while "BentoBox" may be followed by more, as in
    // "BentoBox-0". Other titles keep their namespace.
    if (!controlCenterModuleTitles().contains(std::string(title)) && !title.starts_with("BentoBox")) {
        return std::string(identifier);
    }

    // With "com.example.app:WiFi:1" the owner is replaced and "WiFi:1" is kept.
    std::string canonical = std::string(controlCenter) + ":" + std::string(title);
    if (suffix) canonical += ":" + std::string(suffix->indexText);
    return canonical;
}

std::optional<std::string> MenuBarItemTag::baseIdentifier(std::string_view identifier,
                                                           const std::unordered_set<std::string>& known) {
    std::string whole(identifier);
    // The whole text is tried first because a title may itself end like an instance suffix. If
    // only "a:Net" is known, "a:Net:2" gives "a:Net".
    if (known.contains(whole)) return whole;
    const auto suffix = splitInstanceSuffix(identifier);
    if (!suffix || suffix->index < 0) return std::nullopt;
    std::string stem(suffix->stem);
    if (!known.contains(stem)) return std::nullopt;
    return stem;
}

}  // namespace vell
