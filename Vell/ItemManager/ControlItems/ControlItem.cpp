/*
 * Holds a control item's life cycle and its stored position keys. The status item is made lazily
 * through storage(), and a rebuild swaps it for a new one by removing the old item, storing the
 * wanted position, making the replacement and then subscribing and drawing again. Seeding fills in
 * keys that are missing, while the reset methods write positions without looking at what is
 * stored.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/StatusBar/StatusItem.h"
#include "Platform/StatusBar/StatusItemDefaults.h"
#include "Vell/Foundation/StatusItemDefaultsWrites.h"

namespace vell {

ControlItem::ControlItem(Identifier identifier, Dependencies dependencies, SectionControl& sections)
    : identifier_(identifier), dependencies_(dependencies), sections_(sections) {
    requireMainActor();
}

ControlItem::~ControlItem() {
    // The sinks hold a bare this, so they are cancelled before any member goes. The status item
    // leaves the bar afterwards, when storage_ is destroyed.
    cancellables_.cancelAll();
    statusItemCancellables_.cancelAll();
    removeSpacerItems();
}

ControlItem::StatusItemStorage& ControlItem::storage() {
    requireMainActor();
    if (!storage_) storage_ = std::make_unique<StatusItemStorage>(*this);
    return *storage_;
}

void ControlItem::rebuildStatusItem(std::optional<double> preferredPosition) {
    requireMainActor();
    StatusItemStorage& current = storage();
    if (!current.isDisposed()) {
        // Marked first, so the old storage's destructor does not remove the item a second time;
        // that destructor runs after the new item exists under the same name.
        current.dispose();
        current.removeFromStatusBar();
    }
    // Has to follow the removal, which writes the old position back: with 120 stored and 300
    // given, 120 is restored and then replaced by 300, which seeding leaves alone.
    if (preferredPosition) setStatusItemDefaultsValue(preferredPosition, kPreferredPosition, autosaveName());
    storage_ = std::make_unique<StatusItemStorage>(*this);
    // The new button has no image yet; a remembered source equal to the next one would leave it
    // blank.
    appliedImageSource_.reset();
    configureStatusItemCancellables();
    updateStatusItem();
}

std::optional<double> ControlItem::statusItemDefaultsValue(std::string_view key, std::string_view autosaveName) const {
    return dependencies_.statusItemDefaults.number(key, autosaveName);
}

std::optional<bool> ControlItem::statusItemDefaultsFlag(std::string_view key, std::string_view autosaveName) const {
    return dependencies_.statusItemDefaults.flag(key, autosaveName);
}

void ControlItem::setStatusItemDefaultsValue(std::optional<double> value, std::string_view key,
                                             std::string_view autosaveName) {
    requireMainActor();
    dependencies_.statusItemDefaults.setNumber(key, autosaveName, value);
}

void ControlItem::seedStatusItemDefaults(Identifier identifier) {
    requireMainActor();
    StatusItemDefaults& defaults = dependencies_.statusItemDefaults;
    const std::string_view name = rawValue(identifier);
    if (!statusItemDefaultsValue(kPreferredPosition, name)) {
        switch (identifier) {
        case Identifier::visible:
            statusItemDefaults::setValue(defaults, 0.0, kPreferredPosition, name);
            break;
        case Identifier::hidden:
            // The guarded write refuses the dividers' positions.
            setStatusItemDefaultsValue(1.0, kPreferredPosition, name);
            break;
        case Identifier::alwaysHidden:
            break;
        }
    }
    for (const std::string_view flag : {"Visible", "VisibleCC"}) {
        // Tests for presence, not truth: a stored false counts as present and stays false.
        if (!statusItemDefaultsFlag(flag, name)) statusItemDefaults::setFlag(defaults, true, flag, name);
    }
}

void ControlItem::resetHiddenPreferredPosition() { resetHiddenPreferredPosition(dependencies_.statusItemDefaults); }

void ControlItem::resetHiddenPreferredPosition(StatusItemDefaults& defaults) {
    defaults.setNumber(kPreferredPosition, rawValue(Identifier::hidden), 1.0);
}

void ControlItem::resetPreferredPositions() { resetPreferredPositions(dependencies_.statusItemDefaults); }

void ControlItem::resetPreferredPositions(StatusItemDefaults& defaults) {
    statusItemDefaults::setValue(defaults, 0.0, kPreferredPosition, rawValue(Identifier::visible));
    resetHiddenPreferredPosition(defaults);
}

}  // namespace vell
