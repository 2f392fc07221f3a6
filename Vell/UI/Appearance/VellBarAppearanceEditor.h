#pragma once

#include "Vell/UI/Appearance/MenuBarAppearanceEditorRows.h"
#include "Vell/UI/Appearance/VellBarAppearanceEditorModel.h"
#include "Vell/UI/Kit/ZelGradientPickerModel.h"
#include "Vell/UI/Kit/ZelSliderModel.h"

#include <QWidget>

class QCheckBox;

namespace vell {

class AnnotationView;
struct MenuBarAppearanceEditorContext;

// The Zel bar's own look (VellBarAppearanceEditorModel.h) in one bordered section headed with the bar's name: the
// override toggle with its description, shown with the other settings descriptions, and while the override is on
// the bar's own rows. Rows whose condition fails are hidden, never remade. Call `refresh` after the configuration
// changes elsewhere; the editor refreshes itself after its own writes. The context and the binding's owner must
// outlive it. Main thread only.
class VellBarAppearanceEditor : public QWidget {
public:
    VellBarAppearanceEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                            const MenuBarAppearanceEditorContext& context, QWidget* parent = nullptr);

    const VellBarAppearanceEditorModel& model() const { return model_; }
    AnnotationView* overrideAnnotation() const { return overrideAnnotation_; }
    void refresh();

protected:
    void changeEvent(QEvent* event) override;

private:
    template <class Field>
    ViewBinding<Field> refreshing(Field VellBarAppearance::* member);

    VellBarAppearanceEditorModel model_;
    ZelGradientPickerModel gradientModel_;
    ZelSliderModel opacityModel_;
    QCheckBox* overrideToggle_;
    AnnotationView* overrideAnnotation_;
    QWidget* ownLook_;
    QCheckBox* roundedToggle_;
    AppearanceStyleRow tint_{};
    AppearanceOpacityRow opacity_{};
    QCheckBox* borderToggle_;
    AppearanceBorderRows border_{};
};

}  // namespace vell
