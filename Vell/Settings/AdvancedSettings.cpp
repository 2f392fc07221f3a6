/*
 * Loads the advanced options from the user defaults, keeps them in step with changes announced
 * from outside, and repairs values that are out of range or incomplete. The constructor installs
 * steps that run after certain options change; loading and outside changes both go through the
 * same setters, so they meet the same steps. Those steps write the value, bring the icon refresh
 * interval into range, and pass logging changes to the logger and the item service. Loading comes
 * first and subscribing second, so an announced change lands on top of the stored values.
 */
#include "Vell/Settings/AdvancedSettings.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/URLScheme/SettingsURIHandler.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vell {

namespace {

// decodeSectionNames appends from this list whatever a stored order lacks, so a section left out
// here could go missing from the search order.
constexpr std::array<MenuBarSectionName, 3> kNaturalSectionOrder = {
    MenuBarSectionName::visible, MenuBarSectionName::hidden, MenuBarSectionName::alwaysHidden};

// A value that is no integer and an integer that matches no style both give nullopt.
std::optional<SectionDividerStyle> storedDividerStyle(const PlistValue& value) {
    const auto raw = asInteger(value);
    return raw ? sectionDividerStyle(*raw) : std::nullopt;
}

std::optional<LogRotationInterval> storedRotationInterval(const PlistValue& value) {
    const auto text = asString(value);
    return text ? logRotationInterval(*text) : std::nullopt;
}

// A list of texts, and only that, is a stored search order.
std::optional<std::vector<MenuBarSectionName>> storedSectionOrder(const PlistValue& value) {
    const auto list = asArray(value);
    if (!list) return std::nullopt;
    std::vector<std::string> texts;
    for (const PlistValue& entry : *list) {
        const std::string* text = entry.getIf<std::string>();
        // One entry of another type rejects the whole list, while a text that names no section is
        // merely dropped by the decoding. An empty list passes and decodes to the full natural
        // order.
        if (!text) return std::nullopt;
        texts.push_back(*text);
    }
    return AdvancedSettings::decodeSectionNames(texts);
}

}  // namespace

AdvancedSettings::AdvancedSettings(NotificationCenter& notificationCenter, LoggingResync resyncLogging,
                                   UserDefaults& defaults, std::shared_ptr<DiagnosticLogger> logger)
    : defaults_(defaults),
      notificationCenter_(notificationCenter),
      logger_(std::move(logger)),
      resyncLogging_(std::move(resyncLogging)) {
    requireMainActor();
    installAfterChangeSteps();
}

// The steps capture this object and references to its own settings, which stay valid because the
// object cannot be copied. They must be installed before loadInitialState so that loaded values
// pass through them.
void AdvancedSettings::installAfterChangeSteps() {
    iconRefreshInterval.setAfterChange([this](const double&) {
        // Setting 0.3 gives 1/3, which differs, so the setter runs this step again; there 1/3
        // normalises to itself and is written. The recursion ends only because normalising a
        // normalised value changes nothing.
        const double normalized = normalizedIconRefreshInterval(iconRefreshInterval.get());
        // The normalised value goes through the setter again, which writes it.
        if (normalized != iconRefreshInterval.get()) {
            iconRefreshInterval.set(normalized);
        } else {
            iconRefreshInterval.write();
        }
    });
    enableDiagnosticLogging.setAfterChange([this](const bool&) {
        // The value is stored and the logger switched before the resync starts, so the item
        // service is asked once the new state is in place.
        enableDiagnosticLogging.write();
        logger_->setEnabled(enableDiagnosticLogging.get());
        startLoggingResync();
    });
    const auto applyingPolicy = [this](const auto& setting) {
        // The setting is captured by reference, so the step must be given a member and not a
        // temporary. Its value is written before the policy built from all three limits is
        // applied.
        return [this, &setting](const auto&) {
            setting.write();
            applyDiagnosticLogPolicy(true);
        };
    };
    diagnosticLogMaxSizeMB.setAfterChange(applyingPolicy(diagnosticLogMaxSizeMB));
    diagnosticLogRetentionDays.setAfterChange(applyingPolicy(diagnosticLogRetentionDays));
    diagnosticLogRotationInterval.setAfterChange(applyingPolicy(diagnosticLogRotationInterval));
}

void AdvancedSettings::loadInitialState() {
    requireMainActor();
    // While this is true, the steps of the three log limits still hand the logger a policy but
    // start no resync. An early return added before the flag is cleared would silence their
    // resyncs for good.
    isLoadingInitialState_ = true;
    for (const Defaults::Key key : {Defaults::Key::useOptionClickToShowAlwaysHiddenSection,
                                    Defaults::Key::useDoubleClickToShowAlwaysHiddenSection}) {
        // These two settings are built as false, so the initial value is stored first for the load
        // to find. A stored false counts as present and is kept.
        if (!Defaults::object(key, defaults_)) defaults_.set(Defaults::rawValue(key), *Defaults::initialValue(key));
    }
    enableAlwaysHiddenSection.load();
    useOptionClickToShowAlwaysHiddenSection.load();
    useDoubleClickToShowAlwaysHiddenSection.load();
    showAllSectionsOnUserDrag.load();
    hideApplicationMenus.load();
    enableSecondaryContextMenu.load();
    enableSecondaryContextMenuQuit.load();
    showOnHoverDelay.load();
    tooltipDelay.load();
    autoZenWhileSharingScreen.load();
    showMenuBarTooltips.load();
    iconRefreshInterval.load();
    enableDiagnosticLogging.load();
    diagnosticLogMaxSizeMB.load();
    diagnosticLogRetentionDays.load();
    diagnosticLogRotationInterval.load(storedRotationInterval);
    enableMenuBarItemOverflow.load();
    automaticArrangementEnabled.load();
    useVellBarOnNotchOverflow.load();
    useAXClickDelivery.load();
    searchIncludeVisible.load();
    searchIncludeHidden.load();
    searchIncludeAlwaysHidden.load();
    moveCursorToRevealedItem.load();
    surfaceItemsSeekingAttention.load();
    alwaysUseAppIconForMenuBarItems.load();
    sectionDividerStyle.load(storedDividerStyle);
    searchSectionOrder.load(storedSectionOrder);
    // Hands over the policy once all three limits are loaded, since those handed over during the
    // load could mix loaded and built-in limits.
    applyDiagnosticLogPolicy(false);
    isLoadingInitialState_ = false;
}

void AdvancedSettings::subscribeToExternalChanges() {
    requireMainActor();
    SubscriptionSet subscriptions;
    subscriptions.add(SettingsURIHandler::observeExternalChanges(
        notificationCenter_, [this](const ExternalSettingsChange& change) { handleExternalChange(change); }));
    cancellables_ = std::move(subscriptions);
}

void AdvancedSettings::handleExternalChange(const ExternalSettingsChange& change) {
    requireMainActor();
    // The announced key must match an entry exactly; any other key is ignored. An option not
    // listed here or among the reals cannot be changed from outside.
    const std::map<std::string_view, StoredSetting<bool>*> booleans = {
        {"enableAlwaysHiddenSection", &enableAlwaysHiddenSection},
        {"useOptionClickToShowAlwaysHiddenSection", &useOptionClickToShowAlwaysHiddenSection},
        {"useDoubleClickToShowAlwaysHiddenSection", &useDoubleClickToShowAlwaysHiddenSection},
        {"showAllSectionsOnUserDrag", &showAllSectionsOnUserDrag},
        {"hideApplicationMenus", &hideApplicationMenus},
        {"enableSecondaryContextMenu", &enableSecondaryContextMenu},
        {"enableSecondaryContextMenuQuit", &enableSecondaryContextMenuQuit},
        {"showMenuBarTooltips", &showMenuBarTooltips},
        {"enableDiagnosticLogging", &enableDiagnosticLogging},
        {"enableMenuBarItemOverflow", &enableMenuBarItemOverflow},
        {"automaticArrangementEnabled", &automaticArrangementEnabled},
        {"useVellBarOnNotchOverflow", &useVellBarOnNotchOverflow},
        {"useAXClickDelivery", &useAXClickDelivery},
        {"searchIncludeVisible", &searchIncludeVisible},
        {"searchIncludeHidden", &searchIncludeHidden},
        {"searchIncludeAlwaysHidden", &searchIncludeAlwaysHidden},
        {"moveCursorToRevealedItem", &moveCursorToRevealedItem},
        {"surfaceItemsSeekingAttention", &surfaceItemsSeekingAttention},
        {"alwaysUseAppIconForMenuBarItems", &alwaysUseAppIconForMenuBarItems},
    };
    const std::map<std::string_view, StoredSetting<double>*> reals = {
        {"showOnHoverDelay", &showOnHoverDelay},
        {"tooltipDelay", &tooltipDelay},
        {"iconRefreshInterval", &iconRefreshInterval},
    };
    // The two value kinds are looked up separately, so a boolean sent for a delay changes nothing.
    // Going through set runs the after-change steps: an iconRefreshInterval of 0.01 ends up as
    // 1/30.
    if (change.boolValue) {
        if (const auto found = booleans.find(change.key); found != booleans.end()) found->second->set(*change.boolValue);
    }
    if (change.doubleValue) {
        if (const auto found = reals.find(change.key); found != reals.end()) found->second->set(*change.doubleValue);
    }
}

// The first mention of a section fixes its place. The texts "hidden", "bogus", "hidden" give
// hidden, then visible and alwaysHidden from the natural order, so the result names each listed
// section once.
std::vector<MenuBarSectionName> AdvancedSettings::decodeSectionNames(const std::vector<std::string>& texts) {
    std::vector<MenuBarSectionName> names;
    const auto add = [&names](MenuBarSectionName name) {
        if (std::ranges::find(names, name) == names.end()) names.push_back(name);
    };
    for (const std::string& text : texts) {
        if (const auto name = menuBarSectionName(text)) add(*name);
    }
    for (const MenuBarSectionName name : kNaturalSectionOrder) add(name);
    return names;
}

double AdvancedSettings::normalizedIconRefreshInterval(double value) {
    // Written as a negation so that NaN gives 0 too.
    if (!(value > 0)) return 0;
    const double perSecond = std::round(1 / value);  // halves away from zero
    // An interval of 5 gives 0.2 per second, which rounds to 0, so this test also keeps the
    // division below from dividing by zero. An interval of 0.3 gives 3.33, rounds to 3 and returns
    // 1/3; 0.01 gives 100, capped at 30.
    if (perSecond <= 1) return 1.0;
    return 1 / std::min(perSecond, 30.0);
}

PlistValue AdvancedSettings::encodeSectionNames(const std::vector<MenuBarSectionName>& names) {
    PlistArray texts;
    for (const MenuBarSectionName name : names) texts.emplace_back(std::string(rawValue(name)));
    return texts;
}

}  // namespace vell
