/*
 * Turns a stored profile's layout, spacing offsets and general settings into plain values and
 * localized text, without touching any widget. The section and spacing functions choose and order
 * what is shown; the spacing rows are then handed to the spacing summary, which asks each row for
 * its own label. Nothing is kept between calls.
 */
#include "Vell/UI/Settings/ProfilePreviewModel.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Platform/Concurrency/MainActor.h"
#include "Vell/ItemManager/Layout/LayoutSolver+Identifiers.h"
#include "Vell/Vocabulary/MenuBarSectionName.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>

namespace vell::ProfilePreviewModel {

namespace {

constexpr char kSeparator[] = " · ";

// Splits at the first colon only, so "com.example.app:Item:2" gives the bundle ID
// "com.example.app" and the title "Item:2". Without a colon the whole identifier serves as both. A
// custom name is looked up by the full identifier and replaces the title alone.
Item itemOf(const std::string& identifier, const std::map<std::string, std::string>& customNames) {
    const std::size_t colon = identifier.find(':');
    Item item{.id = identifier,
              .bundleID = colon == std::string::npos ? identifier : identifier.substr(0, colon),
              .title = colon == std::string::npos ? identifier : identifier.substr(colon + 1)};
    if (const auto named = customNames.find(identifier); named != customNames.end()) item.title = named->second;
    return item;
}

// The separator goes in only once there is text before it, so one part comes back unchanged and an
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : kSeparator) + part;
    return text;
}

// Signed, zero included, in the locale in force now.
std::string signedNumber(double value) {
    const QLocale locale;
    // The shortest form drops needless decimals: 2.0 becomes "2" and -1.5 keeps its one digit. A
    // negative number already carries its sign, so only the others get the locale's plus sign put
    // before them, which makes 0 "+0".
    const QString number = locale.toString(value, 'f', QLocale::FloatingPointShortest);
    return ((value < 0 ? QString() : locale.positiveSign()) + number).toStdString();
}

}  // namespace

std::string SpacingRow::label() const {
    requireMainActor();
    if (!displayName) return formatLocalized(localized("Global %@ pt"), signedNumber(offset));
    return formatLocalized(localized("%@ %@ pt"), {std::string_view(*displayName), signedNumber(offset)});
}

std::vector<Section> sections(const MenuBarLayoutSnapshot& layout) {
    // An arranging order that is present but empty counts as absent, and the saved section order
    // is used in its place.
    const SectionOrder& order = layout.itemOrder && !layout.itemOrder->empty() ? *layout.itemOrder
                                                                               : layout.savedSectionOrder;
    const SectionOrder placed = LayoutSolver::profileItemIdentifiers(order, {});
    std::vector<Section> result;
    // Walking the fixed list of names, not the map, gives a section even where the order has no
    // entry for it, and leaves out entries under other keys.
    for (const MenuBarSectionName name : kAllMenuBarSectionNames) {
        Section section{.key = std::string(rawValue(name)), .items = {}};
        if (const auto listed = placed.find(section.key); listed != placed.end()) {
            for (const std::string& identifier : listed->second) {
                section.items.push_back(itemOf(identifier, layout.customNames));
            }
        }
        result.push_back(std::move(section));
    }
    return result;
}

std::vector<SpacingRow> spacingRows(const Profile& profile, const std::map<std::string, std::string>& displayNames) {
    std::vector<SpacingRow> displays;
    for (const auto& [uuid, configuration] : profile.displayConfigurations) {
        if (configuration.itemSpacingOffset == 0) continue;
        const auto named = displayNames.find(uuid);
        // The name is filled in for each display, with the UUID as fallback; the sort below
        // dereferences it without a check.
        displays.push_back({.id = uuid,
                            .displayName = named == displayNames.end() ? uuid : named->second,
                            .offset = configuration.itemSpacingOffset});
    }
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case compare equal, and the stable sort leaves those in the order
    // of the profile's display configurations.
    std::ranges::stable_sort(displays, [&collator](const SpacingRow& left, const SpacingRow& right) {
        return collator.compare(QString::fromStdString(*left.displayName), QString::fromStdString(*right.displayName)) < 0;
    });
    std::vector<SpacingRow> rows;
    // Added after the sort, because the global row has no name to compare and must stay in front.
    if (const double global = profile.globalDisplayConfiguration.itemSpacingOffset; global != 0) {
        rows.push_back({.id = "global", .displayName = std::nullopt, .offset = global});
    }
    rows.insert(rows.end(), displays.begin(), displays.end());
    return rows;
}

// The bar's text is localized as a template first and the application's name is put in afterwards,
// so a translation can place the name where it needs to.
std::string settingsSummary(const GeneralSettingsSnapshot& settings, const std::string& appName) {
    std::vector<std::string> parts{localized(settings.autoRehide ? "Auto-rehide on" : "Auto-rehide off"),
                                   formatLocalized(localized(settings.useZelBar ? "%@ Bar on" : "%@ Bar off"), appName)};
    if (settings.showOnHover) parts.push_back(localized("Show on hover"));
    if (settings.showOnScroll) parts.push_back(localized("Show on scroll"));
    return joined(parts);
}

std::optional<std::string> spacingSummary(const std::vector<SpacingRow>& rows) {
    if (rows.empty()) return std::nullopt;
    std::vector<std::string> labels;
    for (const SpacingRow& row : rows) labels.push_back(row.label());
    return localized("Spacing: ") + joined(labels);
}

// A key that matches no section name is itself used for the string lookup.
std::string sectionTitle(const std::string& key) {
    if (const std::optional<MenuBarSectionName> name = menuBarSectionName(key)) return localized(title(*name));
    return localized(key);
}

}  // namespace vell::ProfilePreviewModel
