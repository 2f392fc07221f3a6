/*
 * Exercises the model behind the menu bar appearance editor and the calculation of its content
 * size. The fixture wires a fresh model to a shared manager, and the tests drive either one and
 * read the result from the other. Much of it turns on which configuration is in force: the active
 * Space's override if there is one, otherwise the shared configuration, and within a dynamic one
 * the mode for the current system appearance. Models compute their answers when asked, so a test
 * can change the manager's state after creating one.
 */
#include "Platform/Workspace/Workspace.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorModel.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorSize.h"
#include "tests/Vell/MenuBar/AppearanceEditorFixture.h"

#include <gmock/gmock.h>

namespace vell::test {
namespace {

using Configuration = MenuBarAppearanceConfigurationV2;
using Item = MenuBarAppearanceEditorItem;
using Location = MenuBarAppearanceEditorLocation;

// Tint and background go into the static mode alone, so they have no effect once a caller turns
// isDynamic on without copying them to the other modes.
Configuration staticWith(MenuBarShapeKind shape, MenuBarTintKind tint, MenuBarBackgroundKind background) {
    Configuration configuration = Configuration::defaultConfiguration();
    configuration.shapeKind = shape;
    configuration.staticConfiguration.tintKind = tint;
    configuration.staticConfiguration.backgroundKind = background;
    return configuration;
}

TEST(MenuBarAppearanceEditorSizeTest, TheHeightFollowsTheRowsOfTheConfigurationInForce) {
    Configuration dynamicShaped = Configuration::defaultConfiguration();
    dynamicShaped.isDynamic = true;
    dynamicShaped.shapeKind = MenuBarShapeKind::full;
    // Only the dark mode gets a background, so the same configuration must give two heights
    // depending on the system appearance.
    dynamicShaped.darkModeConfiguration.backgroundKind = MenuBarBackgroundKind::solid;
    dynamicShaped.darkModeConfiguration.backgroundHasBorder = true;
    Configuration dynamicPlain = Configuration::defaultConfiguration();
    dynamicPlain.isDynamic = true;
    dynamicPlain.lightModeConfiguration.backgroundKind = MenuBarBackgroundKind::none;
    dynamicPlain.darkModeConfiguration.backgroundKind = MenuBarBackgroundKind::none;
    const auto none = MenuBarTintKind::noTint;
    // The rows can be read as differences from the plain static height of 587. A shape adds 105
    // (692), a tint beside that shape another 80 (772), and a background without a border adds 45
    // (632). Dynamic mode adds 200 (787), a shape on top of it again 105 (892), and the dark
    // mode's bordered background a further 125 (1017).
    const struct {
        const char* what;
        Configuration configuration;
        SystemAppearance appearance;
        double height;
    } cases[] = {
        {"static, no shape or background",
         staticWith(MenuBarShapeKind::noShape, none, MenuBarBackgroundKind::none), SystemAppearance::light, 587},
        {"dynamic without backgrounds", dynamicPlain, SystemAppearance::dark, 787},
        {"static with a shape", staticWith(MenuBarShapeKind::split, none, MenuBarBackgroundKind::none),
         SystemAppearance::light, 692},
        {"static with a shape and a tint",
         staticWith(MenuBarShapeKind::split, MenuBarTintKind::solid, MenuBarBackgroundKind::none),
         SystemAppearance::light, 772},
        {"static with a background", staticWith(MenuBarShapeKind::noShape, none, MenuBarBackgroundKind::glass),
         SystemAppearance::light, 632},
        {"dynamic, shaped, dark with a bordered background", dynamicShaped, SystemAppearance::dark, 1017},
        {"the same seen in light", dynamicShaped, SystemAppearance::light, 892},
    };
    for (const auto& [what, configuration, appearance, height] : cases) {
        EXPECT_EQ(menuBarAppearanceEditorContentSize(&configuration, appearance), (Size{525, height})) << what;
    }
    // Without a configuration the height is a fixed 745, which matches none of the rows above; the
    // width stays the same throughout.
    EXPECT_EQ(menuBarAppearanceEditorContentSize(nullptr, SystemAppearance::light), (Size{525, 745}));
}

// Holds the state that the models read through references and callbacks. Tests change these
// members to steer a model and count its calls.
class MenuBarAppearanceEditorModelTest : public AppearanceEditorTest {
protected:
    // The callbacks capture this fixture, so a model must not outlive the test. The context menu
    // flag is read through a function and follows later changes. An empty onDone leaves the
    // dismissal callback as what done() runs.
    MenuBarAppearanceEditorModel editor(Location location, std::function<void()> onDone = {}) {
        return {{manager, platform.host(), platform.workspace(), hiddenBySystem, [this] { return contextMenu; }},
                location,
                std::move(onDone),
                [this] { ++dismissals; }};
    }

    Observable<bool> hiddenBySystem{false};
    bool contextMenu = true;
    int dismissals = 0;
};

TEST_F(MenuBarAppearanceEditorModelTest, TheLocationTheHidingAndTheConfigurationDecideTheItems) {
    const auto none = MenuBarTintKind::noTint;
    const Configuration plain = Configuration::defaultConfiguration();
    const Configuration untinted = staticWith(MenuBarShapeKind::noShape, none, MenuBarBackgroundKind::none);
    const Configuration shaped = staticWith(MenuBarShapeKind::notch, none, MenuBarBackgroundKind::none);
    // The warnings entry appears for a tint or a shape, so the default configuration with its
    // solid tint already has it and the untinted one doesn't. The tip needs both the settings
    // location and the context menu.
    const struct {
        const char* what;
        Location location;
        bool hidden;
        bool contextMenu;
        Configuration configuration;
        std::vector<Item> items;
    } cases[] = {
        {"settings: the tip, the default's tint warns", Location::settings, false, true, plain,
         {Item::tip, Item::mode, Item::background, Item::shape, Item::vellBar, Item::warnings, Item::perSpace}},
        {"settings without the context menu", Location::settings, false, false, untinted,
         {Item::mode, Item::background, Item::shape, Item::vellBar, Item::perSpace}},
        {"panel: never the tip", Location::panel, false, true, untinted,
         {Item::mode, Item::background, Item::shape, Item::vellBar, Item::perSpace}},
        {"a shape brings its editors and the warnings", Location::panel, false, true, shaped,
         {Item::mode, Item::background, Item::shape, Item::shapeEditors, Item::vellBar, Item::warnings,
          Item::perSpace}},
        {"hidden by the system: nothing", Location::settings, true, true, shaped, {}},
    };
    // Every row sets the hiding, the context menu and the configuration again, since these live in
    // the fixture and would otherwise carry over from the row before.
    for (const auto& row : cases) {
        hiddenBySystem.set(row.hidden);
        contextMenu = row.contextMenu;
        manager.setConfiguration(row.configuration);
        const MenuBarAppearanceEditorModel model = editor(row.location);
        EXPECT_EQ(model.items(), row.items) << row.what;
        EXPECT_EQ(model.hiddenMenuBarMessage().has_value(), row.hidden) << row.what;
        // Reset is offered when the configuration differs from the default. The untinted rows do
        // differ, because the default has a solid tint.
        EXPECT_EQ(model.showsReset(), !row.hidden && row.configuration != plain) << row.what;
        EXPECT_EQ(model.title().has_value(), row.location == Location::panel) << row.what;
        EXPECT_EQ(model.showsDone(), row.location == Location::panel) << row.what;
        // The inset toggle follows the shape alone: the last row is hidden by the system and still
        // expects it, because its shape is a notch.
        EXPECT_EQ(model.showsInsetToggle(), row.configuration.shapeKind != MenuBarShapeKind::noShape) << row.what;
    }
    hiddenBySystem.set(true);
    // Just the end of the sentence is compared; what stands before it is left open.
    EXPECT_THAT(*editor(Location::panel).hiddenMenuBarMessage(),
                ::testing::EndsWith(" cannot edit the appearance of automatically hidden menu bars."));
}

TEST_F(MenuBarAppearanceEditorModelTest, DoneRunsItsActionElseDismissesTheWindow) {
    int done = 0;
    // An action given by the caller replaces the dismissal, so the dismissal count has to stay at
    // zero.
    editor(Location::panel, [&] { ++done; }).done();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(dismissals, 0);
    editor(Location::panel).done();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(MenuBarAppearanceEditorModelTest, ResetAnsweredWritesTheDefaultToTheConfigurationInForceOnly) {
    const Configuration shaped = staticWith(MenuBarShapeKind::full, MenuBarTintKind::solid, MenuBarBackgroundKind::none);
    manager.setConfiguration(shaped);
    // The override starts with the configuration in force, so the effective value is still the
    // shaped one. From here on, edits and resets go to the override.
    manager.createOverrideForActiveSpace();
    MenuBarAppearanceEditorModel model = editor(Location::panel);
    ASSERT_TRUE(model.showsReset());
    // Asking for a reset just opens the prompt. Nothing is written until the prompt is answered
    // with true, and either answer closes it.
    model.requestReset();
    EXPECT_TRUE(model.isResetPromptPresented());
    model.answerResetPrompt(false);
    EXPECT_FALSE(model.isResetPromptPresented());
    EXPECT_EQ(manager.effectiveConfiguration.get(), shaped) << "Cancel changes nothing";
    model.requestReset();
    model.answerResetPrompt(true);
    EXPECT_EQ(manager.effectiveConfiguration.get(), Configuration::defaultConfiguration());
    EXPECT_FALSE(model.showsReset());
    // The reset goes through the override, so the shared configuration must still hold the shape.
    // The override isn't removed either: it now contains the default.
    EXPECT_EQ(manager.configuration.get(), shaped) << "the shared configuration keeps its values";
    EXPECT_TRUE(manager.hasOverrideForActiveSpace()) << "the override stays, now with the default";
}

TEST_F(MenuBarAppearanceEditorModelTest, TheWarningsFollowTheModeInForceAndOpenTheAccessibilitySettings) {
    // The modes start as copies of the untinted static one, and then the dark mode alone gets a
    // tint. The warnings can therefore appear only after the switch to dark.
    Configuration darkTinted = staticWith(MenuBarShapeKind::noShape, MenuBarTintKind::noTint,
                                          MenuBarBackgroundKind::none);
    darkTinted.isDynamic = true;
    darkTinted.lightModeConfiguration = darkTinted.staticConfiguration;
    darkTinted.darkModeConfiguration = darkTinted.staticConfiguration;
    darkTinted.darkModeConfiguration.tintKind = MenuBarTintKind::solid;
    manager.setConfiguration(darkTinted);
    manager.isReduceTransparencyEnabled.set(true);
    // The model is created once, in light, and asked again after the switch. It has to look up the
    // current appearance on each call and not keep the answer from its creation.
    const MenuBarAppearanceEditorModel model = editor(Location::settings);
    EXPECT_TRUE(model.warnings().empty()) << "light shows the untinted mode";
    switchAppearance("dark");
    const std::vector<SettingsWarningNotice> warnings = model.warnings();
    // This stops the test if the count is wrong, because the lines below index both entries.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].title, "Menu bar effects are hidden by Reduce Transparency");
    EXPECT_TRUE(warnings[0].message.contains(" cannot tint or reshape it."));
    EXPECT_EQ(warnings[0].actionTitle, "Open Settings");
    EXPECT_TRUE(warnings[1].message.endsWith(QString::fromUtf8("System Settings \u2192 Menu Bar")));
    EXPECT_FALSE(warnings[1].showsButton());
    // The first notice has a button, and its action opens the display page of the accessibility
    // settings. The second has none, so its message must tell the reader where to go.
    warnings[0].action();
    settleAll();
    ASSERT_FALSE(world.openedURLs().empty());
    EXPECT_EQ(world.openedURLs().back().url,
              "x-apple.systempreferences:com.apple.Accessibility-Settings.extension?Seeing_Display");
    // With Reduce Transparency off its notice goes away, while the tint in the dark mode keeps the
    // other one.
    manager.isReduceTransparencyEnabled.set(false);
    EXPECT_EQ(model.warnings().size(), 1u);
}

TEST_F(MenuBarAppearanceEditorModelTest, ThePerSpaceSectionSavesAndRemovesTheActiveSpacesOverride) {
    const MenuBarAppearanceEditorModel model = editor(Location::panel);
    EXPECT_EQ(model.spaceStatusText(), "This Space uses the shared appearance.");
    EXPECT_EQ(model.spaceButtonTitle(), "Use Current Appearance for This Space");
    EXPECT_EQ(model.overridesCountText(), std::nullopt);
    // A copy, so the later comparisons aren't affected by what the manager does to its own value.
    const Configuration before = manager.effectiveConfiguration.get();
    // One button serves both directions. Without an override it saves the configuration in force
    // as one, so the appearance stays as it was and just the texts and the count change.
    model.spaceButtonAction();
    EXPECT_EQ(manager.effectiveConfiguration.get(), before) << "nothing visible changes";
    EXPECT_EQ(model.spaceStatusText(), "This Space uses a saved override. Changes above apply to this Space only.");
    EXPECT_EQ(model.spaceButtonTitle(), "Remove Override for This Space");
    EXPECT_EQ(model.overridesCountText(), "Spaces with overrides: 1");

    // The edit is written to whichever configuration is in force. With the override present that
    // is the override, and the shared configuration must not move.
    model.editedConfiguration().set(staticWith(MenuBarShapeKind::full, MenuBarTintKind::glass,
                                               MenuBarBackgroundKind::none));
    EXPECT_EQ(manager.configuration.get(), before) << "edits reach the override only";
    // With no override left, the shared configuration is in force again, and it was never edited,
    // so the first appearance returns.
    model.removeAllOverrides();
    EXPECT_EQ(manager.effectiveConfiguration.get(), before) << "the shared configuration shows at once";
    EXPECT_EQ(model.overridesCountText(), std::nullopt);
    EXPECT_EQ(model.spaceButtonTitle(), "Use Current Appearance for This Space");
}

}  // namespace
}  // namespace vell::test
