/*
 * Lays out the Hotkeys form in the constructor as four blocks in a fixed order, three made once
 * and one remade on change. Rows for global actions go through addRecorder, which looks the hotkey
 * up in the settings and hands it to recorderRow; profile rows call recorderRow with hotkeys from
 * the observed map. showProfiles empties and refills the layout profilesPlace_, first at the end
 * of construction, then through profilesUpdate_ when the profiles or their hotkeys change. That
 * layout must exist before showProfiles first runs.
 */
#include "Vell/UI/Settings/HotkeysSettingsPane.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Bundle/StringCatalog.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/Settings/HotkeysSettings.h"
#include "Vell/UI/Kit/HotkeyRecorder.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vell {

namespace {

// The row label of a global action; the per-profile and per-item hotkeys have none of their own.
QString hotkeyActionLabel(HotkeyAction action) {
    // Without a default case, a compiler that checks enum switches can point out a new action that
    // has no label yet.
    switch (action) {
    case HotkeyAction::toggleHiddenSection: return localizedText("Toggle the hidden section");
    case HotkeyAction::toggleAlwaysHiddenSection: return localizedText("Toggle the always-hidden section");
    case HotkeyAction::searchMenuBarItems: return localizedText("Search menu bar items");
    case HotkeyAction::enableZelBar:
        // The pattern is translated first and the name put in afterwards, so a translation can
        // place %@ where its grammar wants it.
        return QString::fromStdString(formatLocalized(localized("Enable the %@ Bar"), displayName()));
    case HotkeyAction::toggleApplicationMenus: return localizedText("Toggle application menus");
    case HotkeyAction::toggleAutoRehide: return localizedText("Toggle automatic rehiding");
    case HotkeyAction::toggleZenMode: return localizedText("Toggle zen mode");
    case HotkeyAction::profileApply:
    case HotkeyAction::openMenuBarItem: break;
    }
    // Reached by the two actions that break out of the switch; their rows would get an empty
    // label.
    return {};
}

// The header is a key for translation, while the object name stays the same in every language.
ZelSection* hotkeysSection(const char* name, std::string_view header) {
    auto* title = new QLabel(localizedText(header));
    auto* section = new ZelSection(true, title);
    section->setObjectName(name);
    return section;
}

}  // namespace

HotkeysSettingsPane::HotkeysSettingsPane(const HotkeysPaneDependencies& dependencies, QWidget* parent)
    : ZelForm(parent), dependencies_(dependencies) {
    setObjectName("hotkeysPane");

    // Whether a section is enabled is read now, not followed: the pane shows a change the next time it is made.
    auto* sections = hotkeysSection("hotkeysSectionsSection", "Menu Bar Sections");
    // A disabled section only loses its row: with both disabled, the titled section is still added
    // below.
    if (dependencies_.sections.isEnabled(MenuBarSectionName::hidden)) {
        addRecorder(*sections, HotkeyAction::toggleHiddenSection);
    }
    if (dependencies_.sections.isEnabled(MenuBarSectionName::alwaysHidden)) {
        addRecorder(*sections, HotkeyAction::toggleAlwaysHiddenSection);
    }
    addSection(sections);

    auto* items = hotkeysSection("hotkeysItemsSection", "Menu Bar Items");
    addRecorder(*items, HotkeyAction::searchMenuBarItems);
    items->addRow(new MenuBarItemHotkeyList(dependencies_.itemList));
    addSection(items);

    // A lasting holder keeps the profiles' position between its neighbours; adding a new section
    // to the form on each change would put it after "Other".
    auto* profiles = new QWidget;
    profiles->setObjectName("hotkeysProfilesPlace");
    profilesPlace_ = new QVBoxLayout(profiles);
    profilesPlace_->setContentsMargins(0, 0, 0, 0);
    addSection(profiles);

    auto* other = hotkeysSection("hotkeysOtherSection", "Other");
    for (const HotkeyAction action : {HotkeyAction::enableZelBar, HotkeyAction::toggleApplicationMenus,
                                      HotkeyAction::toggleAutoRehide, HotkeyAction::toggleZenMode}) {
        addRecorder(*other, action);
    }
    addSection(other);

    // One generic handler serves both observables, whose value types differ. It ignores the value
    // it is given, because showProfiles reads both afresh.
    const auto profilesChanged = [this](const auto&) { profilesUpdate_.request(); };
    // The subscriptions are declared after profilesUpdate_ and so are destroyed before it, the
    // object their handler uses.
    profileChanges_.add(dependencies_.profiles.observe(profilesChanged));
    profileChanges_.add(dependencies_.profileHotkeys.observe(profilesChanged));
    showProfiles();
}

QWidget* HotkeysSettingsPane::recorderRow(std::shared_ptr<Hotkey> hotkey, const QString& label) const {
    auto* text = new QLabel(label);
    // A profile name is free text, and a label left to detect the format could show "<b>Work</b>"
    // as a bold Work.
    text->setTextFormat(Qt::PlainText);
    auto* recorder =
        new HotkeyRecorder(std::move(hotkey), text, dependencies_.itemList.events, dependencies_.itemList.keyboard,
                           dependencies_.itemList.sound);
    recorder->setAccessibleName(label);
    return recorder;
}

void HotkeysSettingsPane::addRecorder(ZelSection& section, HotkeyAction action) const {
    // An action for which the settings give no hotkey gets no row at all.
    if (std::shared_ptr<Hotkey> hotkey = dependencies_.settings.hotkey(action)) {
        section.addRow(recorderRow(std::move(hotkey), hotkeyActionLabel(action)));
    }
}

// The profiles' section made afresh from the profiles as they are now.
void HotkeysSettingsPane::showProfiles() {
    // takeAt hands over the layout item but not its widget, so both are disposed of. The widget
    // goes by deleteLater, which leaves it alive for code of its own still on the call stack.
    while (QLayoutItem* shown = profilesPlace_->takeAt(0)) {
        if (shown->widget()) shown->widget()->deleteLater();
        delete shown;
    }
    const std::vector<ProfileMetadata> profiles = dependencies_.profiles.get();
    // Without profiles the place takes no room between its neighbours either.
    profilesPlace_->parentWidget()->setVisible(!profiles.empty());
    // Leaves only after the old section was removed above, so going from one profile to none
    // clears it.
    if (profiles.empty()) return;
    const std::map<UUID, std::shared_ptr<Hotkey>> hotkeys = dependencies_.profileHotkeys.get();
    auto* section = hotkeysSection("hotkeysProfilesSection", "Profiles");
    // Rows follow the order of the profiles, not the id order of the map. Three profiles with two
    // hotkeys give two rows.
    for (const ProfileMetadata& profile : profiles) {
        const auto hotkey = hotkeys.find(profile.id);
        if (hotkey == hotkeys.end()) continue;
        QWidget* row = recorderRow(hotkey->second, QString::fromStdString(profile.name));
        row->setProperty("profileID", QString::fromStdString(profile.id.string()));
        section->addRow(row);
    }
    profilesPlace_->addWidget(section);
}

}  // namespace vell
