/*
 * Builds the editor's rows once, then keeps them in step with the configuration. The controls
 * write through bindings that run refresh() after the write, and refresh() reads the model again
 * to set the toggles and choose which rows show. The gradient and opacity models are built on the
 * same kind of binding, so their writes take that path too.
 */
#include "Vell/UI/Appearance/VellBarAppearanceEditor.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Appearance/MenuBarShapeEditorModel.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vell {

namespace {

QString overrideDescription() {
    // The name is looked up on the first call and kept for the life of the process, while the
    // format string is fetched on each call.
    static const std::string name = displayName();
    return QString::fromStdString(
        formatLocalized(localizedText(VellBarAppearanceEditorModel::kOverrideDescription).toStdString(), name));
}

}  // namespace

// Binds one member of the bar's look so that a write through it also updates the rows depending on
// it: choosing a solid tint, for example, brings up the colour well. The binding captures this
// editor and must not outlive it.
template <class Field>
ViewBinding<Field> VellBarAppearanceEditor::refreshing(Field VellBarAppearance::* member) {
    return followedBy(model_.field(member), [this] { refresh(); });
}

// The initializers of the gradient and opacity models call refreshing(), which reads model_, so
// model_ must stay declared before them.
VellBarAppearanceEditor::VellBarAppearanceEditor(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                                 const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : QWidget(parent), model_(std::move(configuration), context.host),
      gradientModel_(refreshing(&VellBarAppearance::tintGradient)),
      opacityModel_(refreshing(&VellBarAppearance::tintOpacity), {0, 1}, kAppearanceOpacityStep),
      ownLook_(new QWidget) {
    setObjectName("vellBarEditor");
    auto* header = new QLabel(QString::fromStdString(MenuBarShapeEditorModel::vellBarName()));
    header->setObjectName("vellBarHeader");
    auto* section = new ZelSection(true, header);

    // This toggle uses the model's own binding instead of a plain field binding, because turning
    // the override on replaces the whole look and not just the flag.
    overrideToggle_ = makeToggle("overrideToggle", VellBarAppearanceEditorModel::kOverrideTitle,
                                 followedBy(model_.overridesMenuBar(), [this] { refresh(); }));
    overrideAnnotation_ = new AnnotationView(overrideToggle_, overrideDescription(),
                                             {.font = sharedFonts::subheadline()});
    section->addRow(overrideAnnotation_);

    // The bar's own rows share one container, so refresh() can hide or show them together with the
    // override.
    auto* rows = new QVBoxLayout(ownLook_);
    rows->setContentsMargins(0, 0, 0, 0);
    roundedToggle_ = makeToggle("roundedToggle", "Rounded corners", refreshing(&VellBarAppearance::hasRoundedShape));
    rows->addWidget(roundedToggle_);
    tint_ = makeTintRow(makeAppearancePicker("Tint", refreshing(&VellBarAppearance::tintKind),
                                             VellBarAppearanceEditorModel::tintChoices(), true),
                        refreshing(&VellBarAppearance::tintColor), gradientModel_, context);
    rows->addWidget(tint_.row);
    opacity_ = makeOpacityRow(opacityModel_, context);
    rows->addWidget(opacity_.row);
    borderToggle_ = makeToggle("borderToggle", "Border", refreshing(&VellBarAppearance::hasBorder));
    rows->addWidget(borderToggle_);
    border_ = makeBorderRows(refreshing(&VellBarAppearance::borderColor), refreshing(&VellBarAppearance::borderWidth),
                             context);
    rows->addWidget(border_.colorRow);
    rows->addWidget(border_.widthRow);
    ownLook_->setObjectName("vellBarOwnLook");
    section->addRow(ownLook_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(section);
    // Must come last: refresh() dereferences the toggles and rows created above.
    refresh();
}

void VellBarAppearanceEditor::refresh() {
    const VellBarAppearance current = model_.current();
    showToggle(*overrideToggle_, current.overridesMenuBar);
    ownLook_->setVisible(model_.showsOwnLook());
    showToggle(*roundedToggle_, current.hasRoundedShape);
    // The bar's values survive turning the override off, so a stored solid tint alone is not
    // enough to show the colour well; the override must be on as well. The border's rows below
    // follow the same rule.
    tint_.show(model_.showsColorWell() && model_.showsOwnLook(), model_.showsGradientPicker());
    opacity_.row->setVisible(model_.showsOpacity());
    opacity_.showValue();
    showToggle(*borderToggle_, current.hasBorder);
    border_.show(model_.showsBorderDetails() && model_.showsOwnLook());
}

void VellBarAppearanceEditor::changeEvent(QEvent* event) {
    // The opacity's value is shown again because the way a number is written can depend on the
    // locale.
    if (event->type() == QEvent::LocaleChange) opacity_.showValue();
    QWidget::changeEvent(event);
}

}  // namespace vell
