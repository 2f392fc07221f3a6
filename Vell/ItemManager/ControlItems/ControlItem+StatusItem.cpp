/*
 * Gives the control item its look in the menu bar, as the icon or as a section divider, and shows
 * or hides it. `updateStatusItem` picks the path, which reads settings and state anew, so it can
 * simply be run again after a change. Buttons are edited as a copy and written back, and the copy
 * is read afresh after `updateLength`. Pictures go through `applyImageSource`, which remembers the
 * last source and skips an equal one.
 */
#include "Vell/ItemManager/ControlItems/ControlItem.h"

#include "Platform/Concurrency/MainActor.h"
#include "Platform/Graphics/NSImage.h"
#include "Platform/StatusBar/StatusBar.h"
#include "Vell/Foundation/ApplicationActions.h"
#include "Vell/Foundation/StatusItemButtonImage.h"
#include "Vell/Input/Hotkey.h"
#include "Vell/ItemManager/ControlItems/SectionControl.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Settings/GeneralSettings.h"
#include "Vell/Vocabulary/ControlItemImageSet.h"

#include <algorithm>

namespace vell {

namespace {

constexpr double kCustomIconWidth = 25;
constexpr double kCustomIconHeight = 17;

}  // namespace

void ControlItem::addToMenuBar(bool enabled) {
    requireMainActor();
    // Comes first in both cases: with `enabled` false the item stays in the bar at length 0
    // instead of being taken out.
    setStatusItemVisible(true);
    if (enabled) {
        updateStatusItem();
    } else {
        collapse();
    }
}

void ControlItem::updateStatusItem() {
    requireMainActor();
    // The flag is part of every image source, so changing the setting alone is enough to have the
    // picture made again.
    const bool isTemplate = dependencies_.general.customZelIconIsTemplate.get();
    if (identifier_ == Identifier::visible) {
        updateIcon(isTemplate);
    } else {
        updateDivider(isTemplate);
    }
}

void ControlItem::updateIcon(bool isTemplate) {
    StatusItemWrites& item = storage().writes();
    // A switched-off icon keeps its status item, with title and picture cleared and the length
    // collapsed.
    if (!dependencies_.general.showZelIcon.get()) {
        StatusItemButton button = item.button();
        button.title = "";
        item.setButton(button);
        applyImageSource({std::nullopt, isTemplate}, nullptr);
        collapse();
        return;
    }
    updateLength(true);
    StatusItemButton button = item.button();
    button.appearsDisabled = false;
    button.title = "";
    item.setButton(button);
    const ControlItemImageSet icon = dependencies_.general.zelIcon.get();
    const ControlItemImage& image = state.get() == HidingState::hideSection ? icon.hidden : icon.visible;
    const ImageSource source{image, isTemplate};
    // `applyImageSource` makes the same comparison, but asking here saves making and scaling a
    // picture that would be thrown away.
    if (appliedImageSource_ == source) return;
    const auto picture = image.nsImage(isTemplate);
    // The fitting reads the picture's size, so a picture that could not be made must not get that
    // far.
    applyImageSource(source, picture ? fittedCustomImage(picture, icon) : nullptr);
}

// There are three looks: invisible and at full length while the section is hidden, a small chevron
// when it is shown in that style, and otherwise collapsed, with a thin mark during a drag.
void ControlItem::updateDivider(bool isTemplate) {
    StatusItemWrites& item = storage().writes();
    StatusItemButton button = item.button();
    if (state.get() == HidingState::hideSection) {
        updateLength(true);
        button = item.button();
        button.appearsDisabled = true;
        button.isHighlighted = false;
        button.title = "";
        // The divider is at its pushing length here; disabled and fully transparent, that long
        // stretch neither shows nor reacts to clicks.
        button.isEnabled = false;
        button.alphaValue = 0;
        item.setButton(button);
        applyImageSource({std::nullopt, isTemplate}, nullptr);
        return;
    }
    // Takes back what the hidden state set, for both of the shown looks below.
    button.isEnabled = true;
    button.alphaValue = 1;
    item.setButton(button);
    if (dependencies_.advanced.sectionDividerStyle.get() == SectionDividerStyle::chevron) {
        updateLength(true);
        button = item.button();
        button.appearsDisabled = false;
        button.title = "";
        item.setButton(button);
        const ControlItemImage chevron = ControlItemImage::builtin(ControlItemImage::ImageBuiltinName::chevronSmall);
        applyImageSource({chevron, isTemplate}, chevron.nsImage(isTemplate));
        return;
    }
    updateLength(false);
    button = item.button();
    button.appearsDisabled = true;
    button.isHighlighted = false;
    // The same two conditions choose the length in `updateLength`, so the "|" appears just when
    // the divider is 3 wide, not 0.
    const bool dragging = dependencies_.application.draggingMenuBarItem().get() &&
                          dependencies_.advanced.showAllSectionsOnUserDrag.get();
    button.title = dragging ? "|" : "";
    item.setButton(button);
    applyImageSource({std::nullopt, isTemplate}, nullptr);
}

// A failed picture still records its source, so that it is not retried while the source stays the same.
void ControlItem::applyImageSource(const ImageSource& source, const std::shared_ptr<const NSImage>& picture) {
    // Only the source is compared, not the button's present image. Code that changed the image by
    // another way would have to reset this record, or the next equal source would be skipped.
    if (appliedImageSource_ == source) return;
    appliedImageSource_ = source;
    StatusItemWrites& item = storage().writes();
    StatusItemButton button = item.button();
    button.image = picture ? statusItemButtonImage(*picture) : std::nullopt;
    item.setButton(button);
}

std::shared_ptr<const NSImage> ControlItem::fittedCustomImage(std::shared_ptr<const NSImage> image,
                                                              const ControlItemImageSet& imageSet) {
    if (imageSet.name != ControlItemImageSet::Name::custom) return image;
    const Size size = image->size();
    // The larger ratio wins, so that both sides fit and the proportions stay. A 100 by 34 picture
    // has ratios 4 and 2 and becomes 25 by 8.5; a 5 by 3.4 one has 0.2 for both and is enlarged to
    // 25 by 17.
    const double factor = std::max(size.width / kCustomIconWidth, size.height / kCustomIconHeight);
    // The drawing function shares ownership of the original, which therefore lives as long as the
    // fitted picture can be drawn.
    auto fitted = std::make_shared<NSImage>(Size{size.width / factor, size.height / factor}, false,
                                            [image](Rect destination) { return image->draw(destination); });
    // The fitted picture is a new image and does not take over the template flag by itself.
    fitted->setTemplate(image->isTemplate());
    return fitted;
}

bool ControlItem::isStatusItemVisible() {
    requireMainActor();
    // Making the item reads its visibility once; every change after is written here or told by the bar.
    storage();
    return isStatusItemVisible_.get();
}

void ControlItem::setStatusItemVisible(bool visible) {
    storage().writes().setVisible(visible);
    // Kept in step with the bar's item; a change of this value also sets off an occlusion check.
    isStatusItemVisible_.set(visible);
}

void ControlItem::hideStatusItemKeepingPosition() {
    requireMainActor();
    if (!isStatusItemVisible_.get()) return;
    // Hiding a status item can make the system forget its preferred position, so it is read before
    // and written back after. The two steps must stay on either side of the hiding.
    const std::optional<double> position = statusItemDefaultsValue(kPreferredPosition, autosaveName());
    setStatusItemVisible(false);
    setStatusItemDefaultsValue(position, kPreferredPosition, autosaveName());
}

void ControlItem::applyAlwaysHiddenSectionSetting(const AdvancedSettings& advanced) {
    requireMainActor();
    // Because hiding keeps the position, turning the setting off and on again brings the divider
    // back to its old place.
    if (advanced.enableAlwaysHiddenSection.get()) {
        setStatusItemVisible(true);
    } else {
        hideStatusItemKeepingPosition();
    }
}

void ControlItem::updateSectionHotkey(bool isVisible) {
    requireMainActor();
    // The identifiers are in the order of the section names.
    const std::shared_ptr<Hotkey> hotkey = sections_.hotkey(static_cast<MenuBarSectionName>(identifier_));
    // A section may have no hotkey, and then there is nothing to switch.
    if (!hotkey) return;
    if (isVisible) {
        hotkey->enable();
    } else {
        hotkey->disable();
    }
}

}  // namespace vell
