/*
 * Lays out a titled section for one mode and adds or removes its preview button as the system's
 * appearance changes. The constructor prepares the header and subscribes to the switches; the
 * subclass then calls setContent, which places the header and the mode's editor in a section.
 */
#include "Vell/UI/Appearance/MenuBarLabeledModeSection.h"

#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/UI/Appearance/PreviewButton.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vell {

MenuBarLabeledModeSection::MenuBarLabeledModeSection(ViewBinding<MenuBarAppearanceConfigurationV2> configuration,
                                                     SystemAppearance appearance, const std::string& title,
                                                     const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : QWidget(parent), model_(std::move(configuration), appearance, context.host), manager_(context.manager),
      header_(new QWidget), title_(new QLabel(localizedText(title), header_)) {
    title_->setObjectName("modeTitle");
    title_->setFont(sharedFonts::semiboldHeadline());
    auto* headerRow = new QHBoxLayout(header_);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(title_, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    // The button never makes the header taller than its title.
    header_->setFixedHeight(title_->sizeHint().height());
    // Subscribed last: the publisher starts with the present appearance, and followAppearance()
    // needs the header's layout and fixed height to be in place.
    appearanceSwitches_ = model_.appearanceSwitches().sink([this](SystemAppearance) { followAppearance(); });
}

void MenuBarLabeledModeSection::setContent(QWidget* content) {
    auto* section = new ZelSection(false, header_);
    section->addRow(content);
    // Becomes this widget's layout. Qt allows a widget only one, which is why setContent must not
    // be called twice.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(section);
}

void MenuBarLabeledModeSection::followAppearance() {
    // Nothing to do when the button's presence already matches, so a repeated appearance never
    // makes a second button.
    if (model_.showsPreviewButton() == static_cast<bool>(previewButton_)) return;
    if (previewButton_) {
        // Deleting the button clears the QPointer, so the next switch finds it null and can make a
        // new one.
        delete previewButton_;
        return;
    }
    previewButton_ = new PreviewButton(manager_, model_.appearance(), header_);
    previewButton_->setMaximumHeight(header_->maximumHeight());
    // Index 1 lies between the title at 0 and the stretch, which keeps the button beside the
    // title.
    static_cast<QHBoxLayout*>(header_->layout())->insertWidget(1, previewButton_, 0, Qt::AlignVCenter);
}

}  // namespace vell
