/*
 * Builds the rows that edit one mode's background and keeps them in step with the bound
 * configuration. Each control writes its field through a binding from refreshing(), which stores
 * the value and then runs refresh(). That reads the configuration again, asks the model which rows
 * apply, and shows or hides them. The labeled variant places the same editor under the header of a
 * mode section, bound to the light or the dark part of a whole configuration.
 */
#include "Vell/UI/Appearance/MenuBarBackgroundEditor.h"

#include "Platform/AppKit/ColorWell.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelGradientPicker.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vell {

namespace {

using Partial = MenuBarAppearancePartialConfiguration;

}  // namespace

// Binds one field so that a write is stored first and refresh() runs after it. In that order the
// visibility rules see the new value: choosing Glass stores the kind, then shows the effect row
// and hides the opacity row. The binding captures this, so it must not be written to once the
// editor is gone.
template <class Field>
ViewBinding<Field> MenuBarBackgroundEditor::refreshing(Field Partial::* member) {
    return followedBy(model_.field(member), [this] { refresh(); });
}

// model_ has to be declared before gradientModel_ and opacityModel_, because refreshing() reads it
// while those two are being initialised.
MenuBarBackgroundEditor::MenuBarBackgroundEditor(ViewBinding<Partial> configuration, bool showTitle,
                                                 const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : QWidget(parent), model_(std::move(configuration), showTitle),
      gradientModel_(refreshing(&Partial::backgroundGradient)),
      opacityModel_(refreshing(&Partial::backgroundOpacity), {0, 1}, kAppearanceOpacityStep) {
    setObjectName("backgroundEditor");
    QVBoxLayout* column = layOutSectionColumn(*this);
    column->addWidget(makeBackgroundSection(context));
    column->addWidget(makeBorderSection(context));
    // Runs last because refresh() dereferences rows and toggles that stay null until both sections
    // have been built.
    refresh();
}

QWidget* MenuBarBackgroundEditor::makeBackgroundSection(const MenuBarAppearanceEditorContext& context) {
    // Stays null when the model gives no header, and the section is then built without a title.
    QLabel* header = nullptr;
    if (const std::optional<std::string> title = model_.header()) {
        header = new QLabel(localizedText(*title));
        header->setObjectName("backgroundHeader");
    }
    auto* section = new ZelSection(true, header);
    section->setObjectName("backgroundSection");
    const QString background = localizedText(MenuBarBackgroundEditorModel::kHeader);
    ZelPicker* kind = makeAppearancePicker(MenuBarBackgroundEditorModel::kHeader, refreshing(&Partial::backgroundKind),
                                           MenuBarBackgroundEditorModel::kindChoices(), true);
    kind->setObjectName("backgroundKindPicker");
    style_ = makeStyleRow("styleRow", "Style", kind, refreshing(&Partial::backgroundColor), background, gradientModel_,
                          background, context);
    style_.colorWell->setObjectName("backgroundColorWell");
    style_.gradientPicker->setObjectName("backgroundGradientPicker");
    section->addRow(style_.row);
    opacity_ = makeOpacityRow(opacityModel_, context);
    section->addRow(opacity_.row);
    effectRow_ = makeGlassStyleRow(refreshing(&Partial::backgroundGlassStyle));
    section->addRow(effectRow_);
    shadowToggle_ = makeToggle("shadowToggle", "Shadow", refreshing(&Partial::backgroundHasShadow));
    section->addRow(shadowToggle_);
    return section;
}

QWidget* MenuBarBackgroundEditor::makeBorderSection(const MenuBarAppearanceEditorContext& context) {
    auto* section = new ZelSection(true);
    section->setObjectName("borderSection");
    borderToggle_ = makeToggle("borderToggle", "Border", refreshing(&Partial::backgroundHasBorder));
    section->addRow(borderToggle_);
    border_ = makeBorderRows(refreshing(&Partial::backgroundBorderColor), refreshing(&Partial::backgroundBorderWidth),
                             context);
    section->addRow(border_.colorRow);
    section->addRow(border_.widthRow);
    return section;
}

// Brings the rows in line with the binding's present value. It runs after each write made here, so
// it must not write to the binding itself, or it would start another refresh; showToggle sets the
// check boxes without writing back.
void MenuBarBackgroundEditor::refresh() {
    const Partial current = model_.current();
    style_.show(model_.showsColorWell(), model_.showsGradientPicker());
    opacity_.row->setVisible(model_.showsOpacity());
    opacity_.showValue();
    effectRow_->setVisible(model_.showsGlassStyle());
    showToggle(*shadowToggle_, current.backgroundHasShadow);
    showToggle(*borderToggle_, current.backgroundHasBorder);
    border_.show(model_.showsBorderDetails());
}

void MenuBarBackgroundEditor::changeEvent(QEvent* event) {
    // The percentage is text formatted for the locale, so it has to be made again when the locale
    // changes, though the value is the same.
    if (event->type() == QEvent::LocaleChange) opacity_.showValue();
    QWidget::changeEvent(event);
}

// The base class is constructed first, so model() is ready when the editor asks it for the mode's
// binding. The editor gets false for showTitle because the section header already carries the
// title.
MenuBarLabeledBackgroundEditor::MenuBarLabeledBackgroundEditor(
    ViewBinding<MenuBarAppearanceConfigurationV2> configuration, SystemAppearance appearance,
    const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : MenuBarLabeledModeSection(std::move(configuration), appearance, MenuBarBackgroundEditorModel::modeTitle(appearance),
                                context, parent),
      editor_(new MenuBarBackgroundEditor(model().mode(), false, context)) {
    setObjectName(appearance == SystemAppearance::light ? "lightBackgroundEditor" : "darkBackgroundEditor");
    setContent(editor_);
}

}  // namespace vell
