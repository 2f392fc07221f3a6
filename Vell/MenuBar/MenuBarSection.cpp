/*
 * Builds a section around its own control item and answers questions about its present condition.
 * isHidden() is the central one: it combines the control item's state, the desired state and the
 * section the Zel bar shows, and show(), hide() and toggle() use it to decide whether to act.
 * Until the section is started, it offers no hotkey and ignores what the Zel bar shows.
 */
#include "Vell/MenuBar/MenuBarSection.h"

#include "Platform/Concurrency/MainActor.h"
#include "Vell/MenuBar/MenuBarManager.h"
#include "Vell/Settings/HotkeysSettings.h"

namespace vell {

namespace {

// The Zel bar shows the hidden section for the visible and hidden sections.
MenuBarSectionName counterpart(MenuBarSectionName name) {
    return name == MenuBarSectionName::alwaysHidden ? MenuBarSectionName::alwaysHidden : MenuBarSectionName::hidden;
}

}  // namespace

// The cast below ties the two enumerations together by value: reordering one alone would give a
// section another section's control item.
MenuBarSection::MenuBarSection(MenuBarSectionName name, Dependencies dependencies)
    // The control items are in the order of the sections.
    : name_(name),
      controlItem_(std::make_unique<ControlItem>(static_cast<ControlItem::Identifier>(name), dependencies.controlItem,
                                                 dependencies.owner)),
      owner_(dependencies.owner),
      general_(dependencies.controlItem.general),
      advanced_(dependencies.controlItem.advanced),
      hotkeys_(dependencies.hotkeys),
      displays_(dependencies.displays),
      items_(dependencies.items) {
    requireMainActor();
}

MenuBarSection::~MenuBarSection() = default;

std::shared_ptr<Hotkey> MenuBarSection::hotkey() const {
    requireMainActor();
    if (!isStarted_) return nullptr;
    switch (name_) {
    case MenuBarSectionName::visible:
        return nullptr;
    case MenuBarSectionName::hidden:
        return hotkeys_.hotkey(HotkeyAction::toggleHiddenSection);
    case MenuBarSectionName::alwaysHidden:
        return hotkeys_.hotkey(HotkeyAction::toggleAlwaysHiddenSection);
    }
    return nullptr;
}

bool MenuBarSection::isEnabled() const {
    return name_ == MenuBarSectionName::visible || controlItem_->isStatusItemVisible();
}

bool MenuBarSection::isHidden() const {
    requireMainActor();
    if (shouldUseZelBar()) {
        // The applied state is read rather than the desired one, since applyDesiredState() may
        // keep an item shown although hiding was asked for.
        if (controlItem_->state.get() == ControlItem::HidingState::showSection) return false;
        return !isStarted_ || !zelBarShowsCounterpart();
    }
    // A show that found no room inline opens the Zel bar even though the settings do not ask for
    // it. Without this test the section would still count as hidden, and a second toggle would
    // show it again instead of hiding it.
    if (isStarted_ && zelBarShowsCounterpart()) return false;
    return desiredState.get() == ControlItem::HidingState::hideSection;
}

bool MenuBarSection::zelBarShowsCounterpart() const {
    return owner_.zelBarPanel().currentSection() == counterpart(name_);
}

}  // namespace vell
