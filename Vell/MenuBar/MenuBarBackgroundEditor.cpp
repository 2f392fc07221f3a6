/*
 * Builds the widgets that edit a mode's background and keeps them in step with its configuration.
 * Controls write through bindings made by refreshing(), which store the value and then call
 * refresh(), and refresh() reads the configuration again to set visibility, text and check marks.
 * The labelled editor wraps this one with a title and adds or removes a preview button when the
 * system's appearance switches.
 */
#include "Vell/MenuBar/MenuBarBackgroundEditor.h"

#include "Platform/AppKit/ColorWell.h"
#include "Vell/MenuBar/PreviewButton.h"
#include "Vell/UI/LocalizedText.h"
#include "Vell/UI/SharedFonts.h"
#include "Vell/UI/ZelControlRow.h"
#include "Vell/UI/ZelGradientPicker.h"
#include "Vell/UI/ZelSection.h"
#include "Vell/UI/ZelSlider.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vell {

namespace {

using Partial = MenuBarAppearancePartialConfiguration;

// Fixed so that the style row keeps its height while the colour well and gradient picker beside
// the kind come and go.
constexpr int kStyleRowHeight = 24;

// Callers that hide a control keep the returned row, since hiding the row takes the label with it.
QWidget* makeLabeledRow(const char* name, const char* label, QWidget* control) {
    auto* row = new QWidget;
    row->setObjectName(name);
    layOutControlRow(*row, localizedText(label), control);
    return row;
}

// The initial state is set before the signal is connected, so building a toggle writes nothing
// back. Only the setter is kept; later changes from elsewhere arrive through refresh().
QCheckBox* makeToggle(const char* name, const char* label, ViewBinding<bool> value) {
    auto* toggle = new QCheckBox(localizedText(label));
    toggle->setObjectName(name);
    toggle->setChecked(value.get());
    QObject::connect(toggle, &QCheckBox::toggled, toggle, [set = std::move(value.set)](bool on) { set(on); });
    return toggle;
}

}  // namespace

// Wraps the model's setter so that the value is stored before refresh() reads it back; in the
// other order the rows would follow the old value. The getter is left as it was. The binding
// captures this editor, so it must not be used after the editor is gone.
template <class Field>
ViewBinding<Field> MenuBarBackgroundEditor::refreshing(Field Partial::* member) {
    ViewBinding<Field> binding = model_.field(member);
    binding.set = [set = std::move(binding.set), this](Field value) {
        set(std::move(value));
        refresh();
    };
    return binding;
}

// The gradient and opacity models are made from model_ through refreshing(), so model_ must stay
// declared before them. refresh() comes last because it dereferences widgets that both sections
// create; a write through one of these bindings before then would meet null pointers.
MenuBarBackgroundEditor::MenuBarBackgroundEditor(ViewBinding<Partial> configuration, bool showTitle,
                                                 const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : QWidget(parent), model_(std::move(configuration), showTitle),
      gradientModel_(refreshing(&Partial::backgroundGradient)),
      opacityModel_(refreshing(&Partial::backgroundOpacity), {0, 1}, MenuBarBackgroundEditorModel::kOpacityStep) {
    setObjectName("backgroundEditor");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeBackgroundSection(context));
    column->addWidget(makeBorderSection(context));
    refresh();
}

QWidget* MenuBarBackgroundEditor::makeBackgroundSection(const MenuBarAppearanceEditorContext& context) {
    // Stays null when the model has no header, and the section is then made without one.
    QLabel* header = nullptr;
    if (const std::optional<std::string> title = model_.header()) {
        header = new QLabel(localizedText(*title));
        header->setObjectName("backgroundHeader");
    }
    auto* section = new ZelSection(true, header);
    section->setObjectName("backgroundSection");

    auto* style = new QWidget;
    style->setFixedHeight(kStyleRowHeight);
    auto* styleControls = new QHBoxLayout(style);
    styleControls->setContentsMargins(0, 0, 0, 0);
    ZelPicker* kind = makeAppearancePicker(MenuBarBackgroundEditorModel::kHeader,
                                           refreshing(&Partial::backgroundKind),
                                           MenuBarBackgroundEditorModel::kindChoices(), true);
    kind->setObjectName("backgroundKindPicker");
    styleControls->addWidget(kind, 0, Qt::AlignVCenter);
    const ViewBinding<CGColor> color = refreshing(&Partial::backgroundColor);
    colorWell_ = new ColorWell(context.panel, false, color.get, color.set);
    colorWell_->setObjectName("backgroundColorWell");
    colorWell_->setAccessibleName(localizedText(MenuBarBackgroundEditorModel::kHeader));
    styleControls->addWidget(colorWell_, 0, Qt::AlignVCenter);
    // The picker works on the member gradientModel_, whose binding refreshes the editor after a
    // write, as the other controls' bindings do.
    gradientPicker_ = new ZelGradientPicker(gradientModel_, false, context.events, context.panel, QString());
    gradientPicker_->setObjectName("backgroundGradientPicker");
    gradientPicker_->setAccessibleName(localizedText(MenuBarBackgroundEditorModel::kHeader));
    styleControls->addWidget(gradientPicker_, 0, Qt::AlignVCenter);
    section->addRow(makeLabeledRow("styleRow", "Style", style));

    opacitySlider_ = new ZelSlider(opacityModel_, {}, context.host);
    opacitySlider_->setObjectName("opacitySlider");
    opacityRow_ = makeLabeledRow("opacityRow", "Opacity", opacitySlider_);
    section->addRow(opacityRow_);

    ZelPicker* glassStyle = makeAppearancePicker("Glass Style", refreshing(&Partial::backgroundGlassStyle),
                                                 MenuBarBackgroundEditorModel::glassStyleChoices(), true);
    glassStyle->setObjectName("glassStylePicker");
    effectRow_ = makeLabeledRow("effectRow", "Effect", glassStyle);
    section->addRow(effectRow_);

    shadowToggle_ = makeToggle("shadowToggle", "Shadow", refreshing(&Partial::backgroundHasShadow));
    section->addRow(shadowToggle_);
    return section;
}

QWidget* MenuBarBackgroundEditor::makeBorderSection(const MenuBarAppearanceEditorContext& context) {
    auto* section = new ZelSection(true);
    section->setObjectName("borderSection");
    // The toggle's own row is not hidden by refresh(), so the border can be switched on again
    // after its colour and width rows have gone.
    borderToggle_ = makeToggle("borderToggle", "Border", refreshing(&Partial::backgroundHasBorder));
    section->addRow(borderToggle_);
    const ViewBinding<CGColor> color = refreshing(&Partial::backgroundBorderColor);
    borderColorWell_ = new ColorWell(context.panel, true, color.get, color.set);
    borderColorWell_->setObjectName("borderColorWell");
    borderColorRow_ = makeLabeledRow("borderColorRow", "Border Color", borderColorWell_);
    section->addRow(borderColorRow_);
    ZelPicker* width = makeAppearancePicker("Border Width", refreshing(&Partial::backgroundBorderWidth),
                                            MenuBarBackgroundEditorModel::borderWidthChoices(), true);
    width->setObjectName("borderWidthPicker");
    borderWidthRow_ = makeLabeledRow("borderWidthRow", "Border Width", width);
    section->addRow(borderWidthRow_);
    return section;
}

// Brings the widgets in line with the current value. With the gradient kind, for example, the
// colour well and effect row hide while the gradient picker and opacity row show; with glass, only
// the effect row remains of these four.
void MenuBarBackgroundEditor::refresh() {
    const Partial current = model_.current();
    colorWell_->setVisible(model_.showsColorWell());
    // Deactivated as well as hidden whenever the kind is not solid, so a well in use does not stay
    // active out of sight.
    if (!model_.showsColorWell()) colorWell_->deactivate();
    gradientPicker_->setVisible(model_.showsGradientPicker());
    opacityRow_->setVisible(model_.showsOpacity());
    opacitySlider_->valueLabel()->setText(
        QString::fromStdString(MenuBarBackgroundEditorModel::opacityText(current.backgroundOpacity)));
    opacitySlider_->update();
    effectRow_->setVisible(model_.showsGlassStyle());
    // setChecked emits toggled when the state changes, which would write the value back and call
    // refresh() again from within itself. The blockers hold until the function returns.
    const QSignalBlocker quietShadow(shadowToggle_);
    shadowToggle_->setChecked(current.backgroundHasShadow);
    const QSignalBlocker quietBorder(borderToggle_);
    borderToggle_->setChecked(current.backgroundHasBorder);
    borderColorRow_->setVisible(model_.showsBorderDetails());
    borderWidthRow_->setVisible(model_.showsBorderDetails());
    colorWell_->update();
    borderColorWell_->update();
}

// The inner editor is told to show no title because header_ already carries one. Its binding comes
// from model_.mode(), so model_ must be initialised before editor_.
MenuBarLabeledBackgroundEditor::MenuBarLabeledBackgroundEditor(
    ViewBinding<MenuBarAppearanceConfigurationV2> configuration, SystemAppearance appearance,
    const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : QWidget(parent), model_(std::move(configuration), appearance, context.host), manager_(context.manager),
      header_(new QWidget), title_(new QLabel(localizedText(model_.title()), header_)),
      editor_(new MenuBarBackgroundEditor(model_.mode(), false, context)) {
    setObjectName(appearance == SystemAppearance::light ? "lightBackgroundEditor" : "darkBackgroundEditor");
    title_->setObjectName("backgroundTitle");
    title_->setFont(sharedFonts::semiboldHeadline());
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(title_, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    // The button never makes the header taller than its title.
    header_->setFixedHeight(title_->sizeHint().height());
    auto* section = new ZelSection(false, header_);
    section->addRow(editor_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(section);
    // Subscribed last, since followAppearance inserts into the header's layout. The delivered
    // value is ignored and the model asked instead.
    appearanceSwitches_ = model_.appearanceSwitches().sink([this](SystemAppearance) { followAppearance(); });
}

// Only the inner editor shows configuration values; the title is fixed by the mode, and the button
// follows the system.
void MenuBarLabeledBackgroundEditor::refresh() { editor_->refresh(); }

// Acts only when the button's presence differs from what the model wants, so a repeated notice
// makes no second button. In the light editor, a switch to dark creates the button and the switch
// back deletes it.
void MenuBarLabeledBackgroundEditor::followAppearance() {
    if (model_.showsPreviewButton() == static_cast<bool>(previewButton_)) return;
    if (previewButton_) {
        // The QPointer becomes null by itself on deletion, which the test above relies on at the
        // next switch.
        delete previewButton_;
        return;
    }
    previewButton_ = new PreviewButton(manager_, model_.appearance(), header_);
    // The header's fixed height is also its maximum, so this caps the button at the title's
    // height.
    previewButton_->setMaximumHeight(header_->maximumHeight());
    // Index 1 lies between the title and the stretch, which keeps the button next to the title.
    // The cast holds because the constructor gave the header a QHBoxLayout.
    static_cast<QHBoxLayout*>(header_->layout())->insertWidget(1, previewButton_, 0, Qt::AlignVCenter);
}

}  // namespace vell
