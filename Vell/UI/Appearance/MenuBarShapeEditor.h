#pragma once

#include "Vell/UI/Appearance/MenuBarAppearanceEditorRows.h"
#include "Vell/UI/Appearance/MenuBarLabeledModeSection.h"
#include "Vell/UI/Appearance/MenuBarShapeEditorModel.h"
#include "Vell/UI/Kit/ZelGradientPickerModel.h"
#include "Vell/UI/Kit/ZelSliderModel.h"

#include <QWidget>

class QCheckBox;

namespace vell {

// The tint editor of one mode (MenuBarShapeEditorModel.h) in two bordered sections: the tint, its glass style or
// opacity, and the shadow; then the border on the menu bar and on the Zel bar with its colour and width. Rows
// whose condition fails are hidden, never remade; the opacity follows the person's locale as it changes. Call
// `refresh` after the configuration changes elsewhere; the editor refreshes itself after its own writes. The
// context and the binding's owner must outlive it. Main thread only.
class MenuBarUnlabeledShapeEditor : public QWidget {
public:
    MenuBarUnlabeledShapeEditor(ViewBinding<MenuBarAppearancePartialConfiguration> configuration,
                                std::function<MenuBarShapeEditorSurroundings()> surroundings,
                                const MenuBarAppearanceEditorContext& context, QWidget* parent = nullptr);

    const MenuBarShapeEditorModel& model() const { return model_; }
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    template <class Field>
    ViewBinding<Field> refreshing(Field MenuBarAppearancePartialConfiguration::* member);
    QWidget* makeTintSection(const MenuBarAppearanceEditorContext& context);
    QWidget* makeBorderSection(const MenuBarAppearanceEditorContext& context);

    MenuBarShapeEditorModel model_;
    ZelGradientPickerModel gradientModel_;
    ZelSliderModel opacityModel_;
    AppearanceStyleRow tint_{};
    AppearanceOpacityRow opacity_{};
    QWidget* effectRow_ = nullptr;
    QCheckBox* shadowToggle_ = nullptr;
    QCheckBox* menuBarBorder_ = nullptr;
    QCheckBox* vellBarBorder_ = nullptr;
    AppearanceBorderRows border_{};
};

// The tint editor of the light or the dark mode of a whole configuration, titled "Light Appearance" or "Dark
// Appearance" with the preview button while the system shows the other mode. Main thread only.
class MenuBarLabeledShapeEditor : public MenuBarLabeledModeSection {
public:
    MenuBarLabeledShapeEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                              SystemAppearance appearance, const MenuBarAppearanceEditorContext& context,
                              QWidget* parent = nullptr);

    MenuBarUnlabeledShapeEditor* editor() const { return editor_; }

private:
    MenuBarUnlabeledShapeEditor* editor_;
};

// The tint editor of the static mode, without a title of its own.
MenuBarUnlabeledShapeEditor* makeStaticShapeEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                                   const MenuBarAppearanceEditorContext& context,
                                                   QWidget* parent = nullptr);

}  // namespace vell
