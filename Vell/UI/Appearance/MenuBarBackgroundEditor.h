#pragma once

#include "Vell/UI/Appearance/MenuBarAppearanceEditorRows.h"
#include "Vell/UI/Appearance/MenuBarBackgroundEditorModel.h"
#include "Vell/UI/Appearance/MenuBarLabeledModeSection.h"
#include "Vell/UI/Kit/ZelGradientPickerModel.h"
#include "Vell/UI/Kit/ZelSliderModel.h"

#include <QWidget>

class QCheckBox;

namespace vell {

// The background editor of one mode (MenuBarBackgroundEditorModel.h) in two bordered sections: the background's
// style, opacity, glass style and shadow, then its border. Rows whose condition fails are hidden, never remade, so
// a control the person uses stays. Call `refresh` after the configuration changes elsewhere; the editor refreshes
// itself after its own writes. The context and the binding's owner must outlive it. Main thread only.
class MenuBarBackgroundEditor : public QWidget {
public:
    MenuBarBackgroundEditor(ViewBinding<MenuBarAppearancePartialConfiguration> configuration, bool showTitle,
                            const MenuBarAppearanceEditorContext& context, QWidget* parent = nullptr);

    const MenuBarBackgroundEditorModel& model() const { return model_; }
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    template <class Field>
    ViewBinding<Field> refreshing(Field MenuBarAppearancePartialConfiguration::* member);
    QWidget* makeBackgroundSection(const MenuBarAppearanceEditorContext& context);
    QWidget* makeBorderSection(const MenuBarAppearanceEditorContext& context);

    MenuBarBackgroundEditorModel model_;
    ZelGradientPickerModel gradientModel_;
    ZelSliderModel opacityModel_;
    AppearanceStyleRow style_{};
    AppearanceOpacityRow opacity_{};
    QWidget* effectRow_ = nullptr;
    QCheckBox* shadowToggle_ = nullptr;
    QCheckBox* borderToggle_ = nullptr;
    AppearanceBorderRows border_{};
};

// The background editor of the light or the dark mode of a whole configuration, titled "Background - Light
// Appearance" or "Background - Dark Appearance" with the preview button while the system shows the other mode.
// Main thread only.
class MenuBarLabeledBackgroundEditor : public MenuBarLabeledModeSection {
public:
    MenuBarLabeledBackgroundEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                   SystemAppearance appearance, const MenuBarAppearanceEditorContext& context,
                                   QWidget* parent = nullptr);

    MenuBarBackgroundEditor* editor() const { return editor_; }

private:
    MenuBarBackgroundEditor* editor_;
};

}  // namespace vell
