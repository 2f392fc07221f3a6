/*
 * Shows the search panel's sections as rows that can be moved or left out, and writes each choice
 * straight into the settings. The constructor watches the stored order and four switches, then
 * makes the first rows itself. After that a click changes a setting, the change asks rowsUpdate_
 * for new rows, and rebuild drops the old ones and reads the settings afresh. The rows keep no
 * order of their own, so the settings remain the single source.
 */
#include "Vell/UI/Settings/SearchSectionOrderEditor.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsDivider.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Settings/SearchSectionOrder.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// Returns the setting itself, not its value, because makeRow both reads it and writes it from the
// switch's handler. The return after the switch covers a value outside the three named ones.
StoredSetting<bool>& includeSetting(AdvancedSettings& settings, MenuBarSectionName section) {
    switch (section) {
        case MenuBarSectionName::visible: return settings.searchIncludeVisible;
        case MenuBarSectionName::hidden: return settings.searchIncludeHidden;
        case MenuBarSectionName::alwaysHidden: return settings.searchIncludeAlwaysHidden;
    }
    return settings.searchIncludeVisible;
}

QToolButton* makeMoveButton(const char* name, const char* symbol, const char* label, bool enabled) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setAccessibleName(localizedText(label));
    if (!hasSystemSymbol(symbol)) {
        button->setText(localizedText(label));
    } else {
        showButtonSymbol(*button, symbol);
    }
    button->setEnabled(enabled);
    return button;
}

}  // namespace

SearchSectionOrderEditor::SearchSectionOrderEditor(AdvancedSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), list_(new QWidget) {
    setObjectName("searchSectionOrderEditor");
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(0, 0, 0, 0);
    listLayout_->setSpacing(zelMetrics::kControlSpacing);
    auto* annotation = annotateRow(
        list_,
        localizedText("Choose which menu bar sections appear in the search panel, and in what order. Use the up and "
                      "down buttons to reorder, and turn off a section to exclude its items from search results."),
        10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(annotation);
    observations_.push_back(
        settings.searchSectionOrder.observable().observe([this](const auto&) { rowsUpdate_.request(); }));
    // A row reads its include setting once, when it is made, so a change from elsewhere reaches
    // the switch by way of new rows.
    for (const StoredSetting<bool>* shown :
         {&settings.enableAlwaysHiddenSection, &settings.searchIncludeVisible, &settings.searchIncludeHidden,
          &settings.searchIncludeAlwaysHidden}) {
        observations_.push_back(shown->observable().observe([this](bool) { rowsUpdate_.request(); }));
    }
    rebuild();
}

std::vector<QWidget*> SearchSectionOrderEditor::rows() const {
    std::vector<QWidget*> shown;
    for (int index = 0; index < listLayout_->count(); ++index) {
        QWidget* widget = listLayout_->itemAt(index)->widget();
        // The layout holds dividers as well as rows, and the object name tells them apart.
        if (widget && widget->objectName() == "searchSectionRow") shown.push_back(widget);
    }
    return shown;
}

QWidget* SearchSectionOrderEditor::makeRow(MenuBarSectionName section, bool first, bool last) {
    auto* row = new QWidget;
    row->setObjectName("searchSectionRow");
    row->setAccessibleName(localizedText(title(section)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kControlSpacing);
    layout->addWidget(new QLabel(localizedText(title(section))), 1);
    auto* up = makeMoveButton("moveUpButton", "chevron.up", "Move up", !first);
    auto* down = makeMoveButton("moveDownButton", "chevron.down", "Move down", !last);
    // Both handlers keep the section, not its index: moveSearchSection looks up the place at the
    // time of the click.
    connect(up, &QToolButton::clicked, this, [this, section] { moveSearchSection(settings_, section, -1); });
    connect(down, &QToolButton::clicked, this, [this, section] { moveSearchSection(settings_, section, 1); });
    StoredSetting<bool>& include = includeSetting(settings_, section);
    auto* toggle = new QCheckBox;
    toggle->setObjectName("includeSwitch");
    toggle->setAccessibleName(localizedText(title(section)));
    // Set before the handler is connected, so that showing the stored value does not write it
    // back.
    toggle->setChecked(include.get());
    // Capturing the reference by reference binds the handler to the setting itself, not to a local
    // of makeRow, so it stays valid for as long as the settings live.
    connect(toggle, &QCheckBox::toggled, this, [&include](bool on) { include.set(on); });
    for (QWidget* part : {static_cast<QWidget*>(up), static_cast<QWidget*>(down), static_cast<QWidget*>(toggle)}) {
        layout->addWidget(part);
    }
    return row;
}

void SearchSectionOrderEditor::rebuild() {
    // takeAt gives up the layout item but leaves its widget alive under its parent. Hiding removes
    // the old row from sight at once, and deleteLater puts off its destruction until the event
    // loop runs. Deleting the item does not delete the widget.
    while (QLayoutItem* item = listLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const std::vector<MenuBarSectionName> listed = visibleSearchSections(settings_);
    for (std::size_t index = 0; index < listed.size(); ++index) {
        if (index > 0) {
            QFrame* divider = makeSettingsDivider();
            divider->setObjectName("searchSectionDivider");
            listLayout_->addWidget(divider);
        }
        listLayout_->addWidget(makeRow(listed[index], index == 0, index + 1 == listed.size()));
    }
}

}  // namespace vell
