/*
 * Edits the tint, shadow and border of one mode's menu bar shape. Controls write through bindings
 * that store a field and then refresh the rows, as in the background editor. In addition, the
 * editor is given a function that reports its surroundings from the whole configuration, since one
 * mode's part alone doesn't hold them. The same widget serves the light and dark modes inside a
 * titled section, and the static configuration without one.
 */
#include "Vell/UI/Appearance/MenuBarShapeEditor.h"

#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vell {

namespace {

using Partial = MenuBarAppearancePartialConfiguration;

constexpr int kBorderBoxesHeight = 24;

// Copies the binding's getter and calls it each time the function is used, so the surroundings
// come from the configuration as it is then, not as it was when the editor was made.
std::function<MenuBarShapeEditorSurroundings()> surroundingsOf(
    const ViewBinding<MenuBarAppearanceConfigurationV2>& configuration) {
    return [get = configuration.get] { return MenuBarShapeEditorSurroundings::of(get()); };
}

}  // namespace

// Follows each write of the field with refresh(), so a change of tint kind or border box updates
// the dependent rows at once. The lambda holds this, so the editor must still exist whenever the
// binding is written.
template <class Field>
ViewBinding<Field> MenuBarUnlabeledShapeEditor::refreshing(Field Partial::* member) {
    return followedBy(model_.field(member), [this] { refresh(); });
}

// The gradient and opacity models take their bindings from model_, which therefore has to be
// initialised before them. Both sections must exist before the closing refresh(), which uses their
// rows without null checks.
MenuBarUnlabeledShapeEditor::MenuBarUnlabeledShapeEditor(ViewBinding<Partial> configuration,
                                                         std::function<MenuBarShapeEditorSurroundings()> surroundings,
                                                         const MenuBarAppearanceEditorContext& context,
                                                         QWidget* parent)
    : QWidget(parent), model_(std::move(configuration), std::move(surroundings)),
      gradientModel_(refreshing(&Partial::tintGradient)),
      opacityModel_(refreshing(&Partial::tintOpacity), {0, 1}, kAppearanceOpacityStep) {
    setObjectName("shapeEditor");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(makeTintSection(context));
    column->addWidget(makeBorderSection(context));
    refresh();
}

QWidget* MenuBarUnlabeledShapeEditor::makeTintSection(const MenuBarAppearanceEditorContext& context) {
    auto* section = new ZelSection(true);
    section->setObjectName("tintSection");
    // The picker is passed straight into the row, and only the row's parts are kept. A later
    // change of kind made elsewhere is not pushed to the picker by refresh().
    tint_ = makeTintRow(
        makeAppearancePicker("Tint", refreshing(&Partial::tintKind), MenuBarShapeEditorModel::tintChoices(), true),
        refreshing(&Partial::tintColor), gradientModel_, context);
    section->addRow(tint_.row);
    effectRow_ = makeGlassStyleRow(refreshing(&Partial::tintGlassStyle));
    section->addRow(effectRow_);
    opacity_ = makeOpacityRow(opacityModel_, context);
    section->addRow(opacity_.row);
    shadowToggle_ = makeToggle("shadowToggle", "Shadow", refreshing(&Partial::hasShadow));
    section->addRow(shadowToggle_);
    return section;
}

QWidget* MenuBarUnlabeledShapeEditor::makeBorderSection(const MenuBarAppearanceEditorContext& context) {
    auto* section = new ZelSection(true);
    section->setObjectName("borderSection");
    auto* boxes = new QWidget;
    // Both check boxes sit in one container of fixed height, so that makeLabeledRow can treat them
    // as a single control.
    boxes->setFixedHeight(kBorderBoxesHeight);
    auto* line = new QHBoxLayout(boxes);
    line->setContentsMargins(0, 0, 0, 0);
    menuBarBorder_ = makeToggle("menuBarBorderBox", "Menu Bar", refreshing(&Partial::borderOnMenuBar));
    line->addWidget(menuBarBorder_, 0, Qt::AlignVCenter);
    vellBarBorder_ = makeToggle("vellBarBorderBox", "", refreshing(&Partial::borderOnVellBar));
    // The name comes from the model as a std::string, so it is set on the finished check box
    // instead of being passed as makeToggle's label.
    vellBarBorder_->setText(QString::fromStdString(MenuBarShapeEditorModel::vellBarName()));
    line->addWidget(vellBarBorder_, 0, Qt::AlignVCenter);
    section->addRow(makeLabeledRow("borderRow", "Border", boxes));
    border_ = makeBorderRows(refreshing(&Partial::borderColor), refreshing(&Partial::borderWidth), context);
    section->addRow(border_.colorRow);
    section->addRow(border_.widthRow);
    return section;
}

// Reads the configuration and its surroundings again and applies them to the existing widgets. It
// must stay free of writes to the bindings, because each such write calls it again.
void MenuBarUnlabeledShapeEditor::refresh() {
    const Partial current = model_.current();
    tint_.show(model_.showsColorWell(), model_.showsGradientPicker());
    effectRow_->setVisible(model_.showsGlassStyle());
    opacity_.row->setVisible(model_.showsOpacity());
    opacity_.showValue();
    showToggle(*shadowToggle_, current.hasShadow);
    showToggle(*menuBarBorder_, current.borderOnMenuBar);
    // Checked and enabled are set separately: a disabled box still shows the stored flag, and
    // disabling it does not clear that flag.
    menuBarBorder_->setEnabled(model_.isMenuBarBorderEnabled());
    showToggle(*vellBarBorder_, current.borderOnVellBar);
    vellBarBorder_->setEnabled(model_.isVellBarBorderEnabled());
    border_.show(model_.showsBorderDetails());
}

void MenuBarUnlabeledShapeEditor::changeEvent(QEvent* event) {
    // Only the opacity label is renewed here, because its percentage text was formatted for the
    // earlier locale.
    if (event->type() == QEvent::LocaleChange) opacity_.showValue();
    QWidget::changeEvent(event);
}

// The configuration is copied into the base, not moved, because surroundingsOf() still needs its
// getter afterwards. The base is initialised first, so model().mode() is available when the editor
// is built.
MenuBarLabeledShapeEditor::MenuBarLabeledShapeEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                                     SystemAppearance appearance,
                                                     const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : MenuBarLabeledModeSection(configuration, appearance, MenuBarShapeEditorModel::modeTitle(appearance), context,
                                parent),
      editor_(new MenuBarUnlabeledShapeEditor(model().mode(), surroundingsOf(configuration), context)) {
    setObjectName(appearance == SystemAppearance::light ? "lightShapeEditor" : "darkShapeEditor");
    setContent(editor_);
}

// Binds the editor to the static part, while its surroundings still come from the whole
// configuration. With a null parent the caller owns the returned widget until it is given one.
MenuBarUnlabeledShapeEditor* makeStaticShapeEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                                   const MenuBarAppearanceEditorContext& context, QWidget* parent) {
    auto* editor = new MenuBarUnlabeledShapeEditor(
        memberBinding(configuration, &MenuBarAppearanceConfigurationV2::staticConfiguration),
        surroundingsOf(configuration), context, parent);
    // Replaces the general name set by the editor's constructor, so this one can be told apart by
    // object name.
    editor->setObjectName("staticShapeEditor");
    return editor;
}

}  // namespace vell
