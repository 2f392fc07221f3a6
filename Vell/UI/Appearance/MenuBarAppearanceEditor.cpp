#include "Vell/UI/Appearance/MenuBarAppearanceEditor.h"

#include "Platform/AppKit/Alert.h"
#include "Platform/Host/Host.h"
#include "Vell/Foundation/MemberBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorRows.h"
#include "Vell/UI/Appearance/MenuBarBackgroundEditor.h"
#include "Vell/UI/Appearance/MenuBarShapeEditor.h"
#include "Vell/UI/Appearance/MenuBarShapePicker.h"
#include "Vell/UI/Appearance/VellBarAppearanceEditor.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelForm.h"
#include "Vell/UI/Kit/ZelSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vell {

namespace {

using Item = MenuBarAppearanceEditorItem;
using Configuration = MenuBarAppearanceConfigurationV2;

constexpr int kBarMargin = 20;
constexpr int kTitleMargin = 16;
constexpr int kSpaceSpacing = 8;

QLabel* makeSecondaryText(const char* name) {
    auto* text = new QLabel;
    text->setObjectName(name);
    text->setWordWrap(true);
    setLabelColour(*text, labelColors::secondary);
    return text;
}

QPushButton* makeButton(const char* name, const char* title) {
    auto* button = new QPushButton(localizedText(title));
    button->setObjectName(name);
    return button;
}

}  // namespace

MenuBarAppearanceEditor::MenuBarAppearanceEditor(MenuBarAppearanceEditorSources sources,
                                                 MenuBarAppearanceEditorLocation location,
                                                 std::function<void()> onDone,
                                                 const MenuBarAppearanceEditorContext& context, QWidget* parent)
    : QWidget(parent),
      model_(sources, location, std::move(onDone), [this] {
          if (QWidget* shown = window()) shown->close();
      }),
      context_(context), content_(new QVBoxLayout), hiddenMessage_(new QLabel), reset_(makeButton("reset", "Reset")) {
    setObjectName("appearanceEditor");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (const std::optional<std::string> title = model_.title()) {
        auto* heading = new QLabel(localizedText(*title));
        heading->setObjectName("editorTitle");
        const QFont font = sharedFonts::weighted(sharedFonts::title(), QFont::DemiBold);
        heading->setFont(font);
        heading->setAlignment(Qt::AlignCenter);
        heading->setContentsMargins(kBarMargin, kTitleMargin, kBarMargin, kTitleMargin);
        column->addWidget(heading);
    }
    hiddenMessage_->setObjectName("hiddenMenuBarMessage");
    hiddenMessage_->setFont(sharedFonts::title());
    hiddenMessage_->setAlignment(Qt::AlignCenter);
    hiddenMessage_->setWordWrap(true);
    content_->addWidget(hiddenMessage_, 1);
    column->addLayout(content_, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(kBarMargin, 0, kBarMargin, kBarMargin);
    if (model_.showsDone()) {
        QPushButton* done = makeButton("done", "Done");
        connect(done, &QPushButton::clicked, this, [this] { model_.done(); });
        bottom->addWidget(done);
    }
    bottom->addStretch(1);
    connect(reset_, &QPushButton::clicked, this, [this] { confirmReset(); });
    bottom->addWidget(reset_);
    column->addLayout(bottom);

    MenuBarAppearanceManager& manager = sources.manager;
    const auto follow = [this](const auto&) { scheduleRefresh(); };
    observations_.add(manager.effectiveConfiguration.observe(follow));
    observations_.add(manager.isReduceTransparencyEnabled.observe(follow));
    observations_.add(manager.spaceOverrides.observe(follow));
    observations_.add(sources.isMenuBarHiddenBySystemUserDefaults.observe(follow));
    observations_.add(sources.host.appearanceChanges().sink(follow));
    makeForm();
    refresh();
}

void MenuBarAppearanceEditor::scheduleRefresh() {
    if (std::exchange(refreshScheduled_, true)) return;
    QTimer::singleShot(0, this, [this] {
        refreshScheduled_ = false;
        refresh();
    });
}

void MenuBarAppearanceEditor::refresh() {
    const std::optional<std::string> message = model_.hiddenMenuBarMessage();
    hiddenMessage_->setVisible(message.has_value());
    hiddenMessage_->setText(QString::fromStdString(message.value_or("")));
    reset_->setVisible(model_.showsReset());
    const Layout layout{model_.items(), model_.editedConfiguration().get().isDynamic};
    if (layout != shownLayout_) return makeForm();
    for (const auto& refresher : refreshers_) refresher();
}

// The form of the items shown now, in place of the one before.
void MenuBarAppearanceEditor::makeForm() {
    delete form_;
    refreshers_.clear();
    dynamicToggle_ = insetToggle_ = nullptr;
    warnings_ = nullptr;
    shownLayout_ = {model_.items(), model_.editedConfiguration().get().isDynamic};
    if (shownLayout_.items.empty()) return;
    form_ = new ZelForm;
    form_->setObjectName("appearanceForm");
    for (const Item item : shownLayout_.items) form_->addSection(makeItem(item));
    content_->addWidget(form_, 1);
    for (const auto& refresher : refreshers_) refresher();
}

QWidget* MenuBarAppearanceEditor::makeItem(Item item) {
    const ViewBinding<Configuration> edited = model_.editedConfiguration();
    const bool isDynamic = shownLayout_.isDynamic;
    const auto bothModes = [](auto make) {
        auto* pair = new QWidget;
        QVBoxLayout* column = layOutSectionColumn(*pair);
        for (const SystemAppearance appearance : {SystemAppearance::light, SystemAppearance::dark}) {
            column->addWidget(make(appearance));
        }
        return pair;
    };
    switch (item) {
    case Item::tip:
        return new SettingsWarningPill(MenuBarAppearanceEditorModel::tipNotice());
    case Item::mode:
        return makeModeSection();
    case Item::background:
        if (!isDynamic) {
            auto* editor = new MenuBarBackgroundEditor(memberBinding(edited, &Configuration::staticConfiguration),
                                                       true, context_);
            refreshers_.push_back([editor] { editor->refresh(); });
            return editor;
        }
        return bothModes([this, edited](SystemAppearance appearance) {
            auto* editor = new MenuBarLabeledBackgroundEditor(edited, appearance, context_);
            refreshers_.push_back([inner = editor->editor()] { inner->refresh(); });
            return editor;
        });
    case Item::shape:
        return makeShapeSection();
    case Item::shapeEditors:
        if (!isDynamic) {
            MenuBarUnlabeledShapeEditor* editor = makeStaticShapeEditor(edited, context_);
            refreshers_.push_back([editor] { editor->refresh(); });
            return editor;
        }
        return bothModes([this, edited](SystemAppearance appearance) {
            auto* editor = new MenuBarLabeledShapeEditor(edited, appearance, context_);
            refreshers_.push_back([inner = editor->editor()] { inner->refresh(); });
            return editor;
        });
    case Item::vellBar: {
        auto* editor = new VellBarAppearanceEditor(edited, context_);
        refreshers_.push_back([editor] { editor->refresh(); });
        return editor;
    }
    case Item::warnings:
        return makeWarnings();
    case Item::perSpace:
        return makePerSpaceSection();
    }
    return new QWidget;
}

QWidget* MenuBarAppearanceEditor::makeModeSection() {
    auto* section = new ZelSection(true);
    section->setObjectName("modeSection");
    dynamicToggle_ = makeToggle("dynamicToggle", "Use dynamic appearance",
                                memberBinding(model_.editedConfiguration(), &Configuration::isDynamic));
    section->addRow(new AnnotationView(dynamicToggle_,
                                       localizedText("Apply different settings based on the current system appearance."),
                                       {.font = sharedFonts::subheadline()}));
    refreshers_.push_back([this] { showToggle(*dynamicToggle_, model_.editedConfiguration().get().isDynamic); });
    return section;
}

QWidget* MenuBarAppearanceEditor::makeShapeSection() {
    auto* header = new QLabel(localizedText("Menu Bar Shape"));
    auto* section = new ZelSection(true, header);
    section->setObjectName("shapeSection");
    auto* picker = new MenuBarShapePicker(model_.editedConfiguration(), context_.host);
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    section->addRow(picker);
    insetToggle_ = makeToggle("insetToggle", "Use inset shape on screens with notch",
                              memberBinding(model_.editedConfiguration(), &Configuration::isInset));
    section->addRow(insetToggle_);
    refreshers_.push_back([this, picker] {
        picker->refresh();
        insetToggle_->setVisible(model_.showsInsetToggle());
        showToggle(*insetToggle_, model_.editedConfiguration().get().isInset);
    });
    return section;
}

QWidget* MenuBarAppearanceEditor::makeWarnings() {
    warnings_ = new QWidget;
    warnings_->setObjectName("warnings");
    QVBoxLayout* column = layOutSectionColumn(*warnings_);
    refreshers_.push_back([this, column] {
        while (QLayoutItem* item = column->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (SettingsWarningNotice& notice : model_.warnings()) column->addWidget(new SettingsWarningPill(notice));
    });
    return warnings_;
}

QWidget* MenuBarAppearanceEditor::makePerSpaceSection() {
    auto* header = new QLabel(localizedText("Per-Space override"));
    auto* footer = new QLabel(localizedText(
        "Saves the appearance above for the currently active Space only. Every other Space keeps the shared "
        "appearance."));
    footer->setWordWrap(true);
    auto* section = new ZelSection(true, header, footer);
    section->setObjectName("perSpaceSection");
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpaceSpacing);
    spaceStatus_ = makeSecondaryText("spaceStatus");
    column->addWidget(spaceStatus_);
    spaceButton_ = makeButton("spaceButton", "");
    connect(spaceButton_, &QPushButton::clicked, this, [this] { model_.spaceButtonAction(); });
    column->addWidget(spaceButton_, 0, Qt::AlignLeading);
    overridesRow_ = new QWidget;
    auto* row = new QHBoxLayout(overridesRow_);
    row->setContentsMargins(0, 0, 0, 0);
    overridesCount_ = makeSecondaryText("overridesCount");
    row->addWidget(overridesCount_);
    row->addStretch(1);
    QPushButton* removeAll = makeButton("removeAllOverrides", "Remove All");
    connect(removeAll, &QPushButton::clicked, this, [this] { model_.removeAllOverrides(); });
    row->addWidget(removeAll);
    column->addWidget(overridesRow_);
    section->addRow(stack);
    refreshers_.push_back([this] { showPerSpaceState(); });
    return section;
}

void MenuBarAppearanceEditor::showPerSpaceState() {
    spaceStatus_->setText(localizedText(model_.spaceStatusText()));
    spaceButton_->setText(localizedText(model_.spaceButtonTitle()));
    const std::optional<std::string> count = model_.overridesCountText();
    overridesRow_->setVisible(count.has_value());
    overridesCount_->setText(QString::fromStdString(count.value_or("")));
}

void MenuBarAppearanceEditor::confirmReset() {
    model_.requestReset();
    Alert alert;
    alert.messageText = localizedText("Reset Menu Bar Appearance").toStdString();
    alert.informativeText = localizedText("This action cannot be undone.").toStdString();
    // As a Mac's alert stands: the action rightmost as the default, Cancel left of it.
    alert.addButton(localizedText("Reset").toStdString(), AlertButtonRole::destructive);
    alert.addButton(localizedText("Cancel").toStdString());
    alert.beginSheetModal(*window(), [editor = QPointer(this)](ModalResponse response) {
        if (!editor) return;
        editor->model_.answerResetPrompt(response == kAlertFirstButtonReturn);
        editor->scheduleRefresh();
    });
}

}  // namespace vell
