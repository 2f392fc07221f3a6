#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/MenuBar/MenuBarAppearanceEditorKit.h"
#include "Vell/MenuBar/MenuBarBackgroundEditorModel.h"
#include "Vell/UI/ZelGradientPickerModel.h"
#include "Vell/UI/ZelSliderModel.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace vell {

class ColorWell;
class PreviewButton;
class ZelSlider;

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

private:
    template <class Field>
    ViewBinding<Field> refreshing(Field MenuBarAppearancePartialConfiguration::* member);
    QWidget* makeBackgroundSection(const MenuBarAppearanceEditorContext& context);
    QWidget* makeBorderSection(const MenuBarAppearanceEditorContext& context);

    MenuBarBackgroundEditorModel model_;
    ZelGradientPickerModel gradientModel_;
    ZelSliderModel opacityModel_;
    ColorWell* colorWell_ = nullptr;
    QWidget* gradientPicker_ = nullptr;
    QWidget* opacityRow_ = nullptr;
    ZelSlider* opacitySlider_ = nullptr;
    QWidget* effectRow_ = nullptr;
    QCheckBox* shadowToggle_ = nullptr;
    QCheckBox* borderToggle_ = nullptr;
    ColorWell* borderColorWell_ = nullptr;
    QWidget* borderColorRow_ = nullptr;
    QWidget* borderWidthRow_ = nullptr;
};

// The titled background editor of the light or the dark mode: "Background - Light Appearance" or "Background -
// Dark Appearance" with, while the system shows the other mode, the preview button, over the mode's editor. The
// button comes and goes as the system switches. Main thread only.
class MenuBarLabeledBackgroundEditor : public QWidget {
public:
    MenuBarLabeledBackgroundEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                   SystemAppearance appearance, const MenuBarAppearanceEditorContext& context,
                                   QWidget* parent = nullptr);

    const MenuBarLabeledBackgroundEditorModel& model() const { return model_; }
    QLabel* title() const { return title_; }
    // Null while the system shows this mode.
    PreviewButton* previewButton() const { return previewButton_; }
    MenuBarBackgroundEditor* editor() const { return editor_; }
    void refresh();

private:
    void followAppearance();

    MenuBarLabeledBackgroundEditorModel model_;
    MenuBarAppearanceManager& manager_;
    QWidget* header_;
    QLabel* title_;
    QPointer<PreviewButton> previewButton_;
    MenuBarBackgroundEditor* editor_;
    Subscription appearanceSwitches_;
};

}  // namespace vell
