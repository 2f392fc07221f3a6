/*
 * Answers what the appearance editor shows and carries out its writes, holding no configuration of
 * its own. Answers are worked out from the manager, the host and the automatic-hiding flag at the
 * time of the call, so the view has to ask again after a change. Reads go to the manager's
 * effective configuration and edits to its edited one, so an edit shows up only once the manager
 * has worked it into the effective value. The hidden-menu-bar message takes precedence: while
 * there is one, the item list is empty and Reset is not offered. The model's one changing state is
 * whether the reset prompt is up.
 */
#include "Vell/UI/Appearance/MenuBarAppearanceEditorModel.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Concurrency/MainActor.h"
#include "Platform/Workspace/Workspace.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"

namespace vell {

namespace {

using Item = MenuBarAppearanceEditorItem;


// Looked up once, at the first call, and kept for the life of the process.
const std::string& applicationName() {
    static const std::string name = displayName();
    return name;
}

// The text is translated with its placeholder still in it, since that is the form used as the key;
// the name goes in afterwards. Filling it in first would look up a different key.
QString localizedWithName(const char* format) {
    return QString::fromStdString(formatLocalized(localizedText(format).toStdString(), applicationName()));
}

}  // namespace

MenuBarAppearanceEditorModel::MenuBarAppearanceEditorModel(MenuBarAppearanceEditorSources sources,
                                                           MenuBarAppearanceEditorLocation location,
                                                           std::function<void()> onDone,
                                                           std::function<void()> dismissWindow)
    : sources_(std::move(sources)), location_(location), onDone_(std::move(onDone)),
      dismissWindow_(std::move(dismissWindow)) {
    requireMainActor();
}

// Both closures hold the manager and not the model, so the binding may outlive this object but not
// the manager. The getter returns a whole configuration and the setter takes a whole one, so a
// control changing one field must start from the current value to keep the others.
ViewBinding<MenuBarAppearanceConfigurationV2> MenuBarAppearanceEditorModel::editedConfiguration() const {
    requireMainActor();
    MenuBarAppearanceManager& manager = sources_.manager;
    return {[&manager] { return manager.effectiveConfiguration.get(); },
            [&manager](Configuration edited) { manager.setEditedConfiguration(std::move(edited)); }};
}

MenuBarAppearanceConfigurationV2 MenuBarAppearanceEditorModel::inForce() const {
    return sources_.manager.effectiveConfiguration.get();
}

std::optional<std::string> MenuBarAppearanceEditorModel::title() const {
    requireMainActor();
    if (location_ != MenuBarAppearanceEditorLocation::panel) return std::nullopt;
    return kTitle;
}

void MenuBarAppearanceEditorModel::done() const {
    requireMainActor();
    // A given `onDone_` replaces the window's dismissal and does not add to it. With both empty,
    // Done does nothing.
    if (onDone_) return onDone_();
    if (dismissWindow_) dismissWindow_();
}

std::optional<std::string> MenuBarAppearanceEditorModel::hiddenMenuBarMessage() const {
    requireMainActor();
    if (!sources_.isMenuBarHiddenBySystemUserDefaults.get()) return std::nullopt;
    return localizedWithName("%@ cannot edit the appearance of automatically hidden menu bars.").toStdString();
}

// The order of the pushes is the order on screen. For example, in settings with the secondary
// context menu on, a shape set and the menu bar not hidden, the result is tip, mode, background,
// shape, shapeEditors, vellBar, warnings, perSpace. In the panel with no shape, tint or background
// it is mode, background, shape, vellBar, perSpace.
std::vector<MenuBarAppearanceEditorItem> MenuBarAppearanceEditorModel::items() const {
    requireMainActor();
    if (hiddenMenuBarMessage()) return {};
    std::vector<Item> items;
    // The tip speaks of right-clicking the menu bar, so it is left out where that menu is off, and
    // in the popover.
    if (location_ == MenuBarAppearanceEditorLocation::settings && sources_.isSecondaryContextMenuEnabled()) {
        items.push_back(Item::tip);
    }
    const bool hasShape = inForce().shapeKind != MenuBarShapeKind::noShape;
    for (const Item item : {Item::mode, Item::background, Item::shape}) items.push_back(item);
    if (hasShape) items.push_back(Item::shapeEditors);
    items.push_back(Item::vellBar);
    // Builds the full notices just to learn whether there are any, so the item and its contents
    // follow one rule.
    if (!warnings().empty()) items.push_back(Item::warnings);
    items.push_back(Item::perSpace);
    return items;
}

bool MenuBarAppearanceEditorModel::showsInsetToggle() const {
    return inForce().shapeKind != MenuBarShapeKind::noShape;
}

// Compares whole configurations: a single differing field is enough to offer Reset, and editing
// back to the defaults by hand withdraws it.
bool MenuBarAppearanceEditorModel::showsReset() const {
    return !hiddenMenuBarMessage() && inForce() != Configuration::defaultConfiguration();
}

// Either answer takes the prompt down, but only a confirmed one writes. The write comes first, so
// observers it notifies still find the prompt marked as presented.
void MenuBarAppearanceEditorModel::answerResetPrompt(bool confirmed) {
    requireMainActor();
    if (confirmed) sources_.manager.setEditedConfiguration(Configuration::defaultConfiguration());
    isResetPromptPresented_ = false;
}

std::vector<SettingsWarningNotice> MenuBarAppearanceEditorModel::warnings() const {
    requireMainActor();
    // The copy is held until the method returns, so `mode` stays valid even where it refers into
    // it.
    const Configuration configuration = inForce();
    const MenuBarAppearancePartialConfiguration& mode = configuration.currentPartialConfiguration(sources_.host);
    // Tint and background come from the partial configuration for the current appearance, the
    // shape from the whole one. A tint set only for the other appearance therefore gives no
    // warning now.
    const bool drawsEffects = mode.tintKind != MenuBarTintKind::noTint ||
                              configuration.shapeKind != MenuBarShapeKind::noShape ||
                              mode.backgroundKind != MenuBarBackgroundKind::none;
    if (!drawsEffects) return {};
    std::vector<SettingsWarningNotice> notices;
    if (sources_.manager.isReduceTransparencyEnabled.get()) {
        // The action captures the model, so this notice must not be used after the model is gone.
        notices.push_back({
            .title = localizedText("Menu bar effects are hidden by Reduce Transparency"),
            .message = localizedWithName("macOS draws a solid menu bar while Reduce Transparency is on, so %@ cannot "
                                         "tint or reshape it. Turn the setting off to see these effects."),
            .systemImage = "exclamationmark.triangle.fill",
            .tint = labelColors::orange,
            .actionTitle = localizedText("Open Settings"),
            .action = [this] { openAccessibilitySettings(); },
        });
    }
    // Added whether or not Reduce Transparency is on, so the list holds one notice or two whenever
    // an effect is drawn.
    notices.push_back({
        .message = localizedText("If effects are not visible, disable \"Show menu bar background\" in System Settings "
                                 "\u2192 Menu Bar"),
        .systemImage = "info.circle.fill",
        .tint = labelColors::accent,
    });
    return notices;
}

SettingsWarningNotice MenuBarAppearanceEditorModel::tipNotice() {
    return {.message = localizedText(kTip), .systemImage = "lightbulb.circle.fill", .tint = labelColors::accent};
}

void MenuBarAppearanceEditorModel::openAccessibilitySettings() const {
    requireMainActor();
    sources_.workspace.openURL(kAccessibilityDisplaySettingsURL);
}

std::string MenuBarAppearanceEditorModel::spaceStatusText() const {
    return sources_.manager.hasOverrideForActiveSpace()
               ? "This Space uses a saved override. Changes above apply to this Space only."
               : "This Space uses the shared appearance.";
}

std::string MenuBarAppearanceEditorModel::spaceButtonTitle() const {
    return sources_.manager.hasOverrideForActiveSpace() ? "Remove Override for This Space"
                                                        : "Use Current Appearance for This Space";
}

// Asks the manager again at the press, as the button's title did when shown. If the active Space
// changed in between, the action follows the Space active now.
void MenuBarAppearanceEditorModel::spaceButtonAction() const {
    requireMainActor();
    if (sources_.manager.hasOverrideForActiveSpace()) return sources_.manager.removeOverrideForActiveSpace();
    sources_.manager.createOverrideForActiveSpace();
}

std::optional<std::string> MenuBarAppearanceEditorModel::overridesCountText() const {
    requireMainActor();
    const std::size_t count = sources_.manager.spaceOverrides.get().size();
    if (count == 0) return std::nullopt;
    // The cast gives the argument the 64-bit signed type that `%lld` stands for.
    return formatLocalized(localizedText("Spaces with overrides: %lld").toStdString(), static_cast<std::int64_t>(count));
}

void MenuBarAppearanceEditorModel::removeAllOverrides() const {
    requireMainActor();
    // The overrides are emptied before the save and the update, so that both work from the new
    // state. Without the last call the active Space could go on showing an override that is gone.
    sources_.manager.spaceOverrides.set({});
    sources_.manager.saveSpaceOverrides();
    sources_.manager.updateEffectiveConfiguration();
}

}  // namespace vell
