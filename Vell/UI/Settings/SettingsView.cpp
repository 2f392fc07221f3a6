/*
 * Assembles the settings window and keeps it in step with its two models. Clicks only call a
 * model; the models' observers then request update() or showSearchResults(), which run later and
 * read the model afresh. The make functions fill in the child pointers that update() uses without
 * checking, so the constructor calls update() last. The search stack and the detail each replace
 * their changing view whole instead of altering it.
 */
#include "Vell/UI/Settings/SettingsView.h"

#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneIcon.h"
#include "Vell/UI/Settings/SearchViews.h"
#include "Vell/UI/Settings/SettingsPanes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>

namespace vell {

namespace {

constexpr int kSidebarIdealWidth = 180;
constexpr int kSidebarMaximumWidth = 220;

// The pane list: as wide as the sidebar would be, never wider than it may be.
class SettingsSidebarList final : public QListWidget {
public:
    SettingsSidebarList() { setMaximumWidth(kSidebarMaximumWidth); }
    QSize sizeHint() const override { return {kSidebarIdealWidth, QListWidget::sizeHint().height()}; }
};

// The sidebar, as wide as its pane list.
class SettingsSidebarColumn final : public QWidget {
public:
    SettingsSidebarColumn() {
        setObjectName("settingsSidebarColumn");
        setMaximumWidth(kSidebarMaximumWidth);
    }
    QSize sizeHint() const override { return {kSidebarIdealWidth, QWidget::sizeHint().height()}; }
};

// A row of the pane list: the pane's symbol, then its title; clicks go through to the list.
QWidget* makeSidebarRow(SettingsNavigationIdentifier pane) {
    auto* row = new QWidget;
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 3, 6, 3);
    // release() gives up ownership here; the layout makes the row the view's parent, and the row
    // then deletes it.
    layout->addWidget(icon(pane).view().release());
    auto* label = new QLabel(localizedText(title(pane)), row);
    label->setObjectName("settingsSidebarTitle");
    layout->addWidget(label, 1);
    return row;
}

// The button has no parent until the toolbar's layout takes it in. `name` is the fixed object
// name, while `label` is translated.
QPushButton* makeSymbolButton(const char* name, std::string_view label, const std::string& symbol) {
    auto* button = new QPushButton(localizedText(label));
    button->setObjectName(name);
    showButtonSymbol(*button, symbol);
    return button;
}

}  // namespace

SettingsView::SettingsView(AppNavigationState& navigation, const GeneralSettings& general, Executor& mainLoop,
                           SettingsPaneMakers panes, QWidget* parent)
    : QWidget(parent), model_(navigation, general, mainLoop), panes_(std::move(panes)) {
    setObjectName("settingsView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeToolbar());
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    split->addWidget(makeSidebarColumn());
    detail_ = new QWidget;
    detail_->setObjectName("settingsDetail");
    detailLayout_ = new QVBoxLayout(detail_);
    detailLayout_->setContentsMargins(0, 0, 0, 0);
    split->addWidget(detail_);
    // Index 1 is the detail, so extra width goes to it and not to the sidebar.
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    // Requested, not run at once: update() may replace the very pane whose control caused the
    // change.
    changes_ = model_.observe([this] { navigationUpdate_.request(); });
    searchResultsChanges_ =
        searchModel_.displayedGroups().observe([this](const auto&) { searchResultsUpdate_.request(); });
    // Called directly, as no control is being handled yet; it shows the first pane. The sidebar
    // needs no such call, since its stack starts on the pane list.
    update();
}

QWidget* SettingsView::makeToolbar() {
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName("settingsToolbar");
    toolbar_ = toolbar;
    auto* layout = new QHBoxLayout(toolbar);
    layout->setContentsMargins(0, 0, 0, 0);
    back_ = makeSymbolButton("settingsBackButton", "Back", "chevron.left");
    forward_ = makeSymbolButton("settingsForwardButton", "Forward", "chevron.right");
    // Looks like back_ but leads to General, not to the previous pane; update() never shows both
    // together.
    returnToGeneral_ = makeSymbolButton("settingsReturnButton", "Back", "chevron.left");
    title_ = new QLabel(toolbar);
    title_->setObjectName("settingsNavigationTitle");
    for (QWidget* part : {static_cast<QWidget*>(back_), static_cast<QWidget*>(forward_),
                          static_cast<QWidget*>(returnToGeneral_), static_cast<QWidget*>(title_)}) {
        layout->addWidget(part);
    }
    layout->addStretch();
    connect(back_, &QPushButton::clicked, this, [this] { model_.goBack(); });
    connect(forward_, &QPushButton::clicked, this, [this] { model_.goForward(); });
    connect(returnToGeneral_, &QPushButton::clicked, this, [this] { model_.returnToGeneral(); });
    return toolbar;
}

QWidget* SettingsView::makeSidebarColumn() {
    sidebarColumn_ = new SettingsSidebarColumn;
    auto* layout = new QVBoxLayout(sidebarColumn_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SearchField(searchModel_, sidebarColumn_));
    sidebarContent_ = new QStackedWidget(sidebarColumn_);
    // Added first, which makes the pane list the stack's current page until a search changes it.
    sidebarContent_->addWidget(makeSidebar());
    emptySearch_ = new SearchEmptyView;
    sidebarContent_->addWidget(emptySearch_);
    layout->addWidget(sidebarContent_, 1);
    return sidebarColumn_;
}

// A new list for each run of the search.
void SettingsView::showSearchResults() {
    // removeWidget() only takes the list out of the stack, so it must be deleted as well. Clearing
    // the pointer keeps the next run from touching the old list when this one makes none.
    if (searchResults_) {
        sidebarContent_->removeWidget(searchResults_);
        searchResults_->deleteLater();
        searchResults_ = nullptr;
    }
    const std::vector<SearchGroup>& groups = searchModel_.displayedGroups().get();
    // Blankness is tested before the groups, so that an empty set of groups brings up the empty
    // view only for a query that has text.
    if (searchModel_.isQueryBlank()) {
        sidebarContent_->setCurrentWidget(sidebar_);
    } else if (groups.empty()) {
        sidebarContent_->setCurrentWidget(emptySearch_);
    } else {
        searchResults_ = new SearchResultsList(groups, [this](const SearchEntry& entry) { choose(entry); });
        sidebarContent_->addWidget(searchResults_);
        sidebarContent_->setCurrentWidget(searchResults_);
    }
}

void SettingsView::choose(const SearchEntry& entry) {
    // The entry is used before the query is emptied, because emptying it can change the results
    // the entry came from.
    model_.showResult(entry.pane, entry.requiredDisclosure());
    searchModel_.setSearchText(std::string());
}

QListWidget* SettingsView::makeSidebar() {
    sidebar_ = new SettingsSidebarList;
    sidebar_->setObjectName("settingsSidebar");
    // Row i stands for kAllSettingsPanes[i]. The handler below and update() both rely on this, so
    // rows must be added in that order with none skipped.
    for (const SettingsNavigationIdentifier pane : kAllSettingsPanes) {
        auto* item = new QListWidgetItem(sidebar_);
        QWidget* row = makeSidebarRow(pane);
        // The list does not size an item by the widget set on it, so the item takes over the row's
        // size. It has no text of its own either, hence the accessible text.
        item->setSizeHint(row->sizeHint());
        item->setData(Qt::AccessibleTextRole, localizedText(title(pane)));
        sidebar_->setItemWidget(item, row);
    }
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list reports row -1 when it has no current item, which must not be used as an index.
        if (row >= 0 && row < static_cast<int>(kAllSettingsPanes.size())) model_.pick(kAllSettingsPanes[row]);
    });
    return sidebar_;
}

void SettingsView::update() {
    const bool split = model_.layout() == SettingsViewModel::Layout::split;
    sidebarColumn_->setVisible(split);
    back_->setVisible(split);
    forward_->setVisible(split);
    // In the single layout the button shows only for a pane other than General, as detailPane() is
    // none there.
    returnToGeneral_->setVisible(!split && model_.detailPane().has_value());
    back_->setEnabled(model_.canGoBack());
    forward_->setEnabled(model_.canGoForward());
    title_->setText(localizedText(model_.title()));
    {
        // Keeps the row set here from coming back through currentRowChanged as if the user had
        // picked it. The block ends before the detail is built, so the list's signals work again
        // by then.
        const QSignalBlocker quiet(sidebar_);
        sidebar_->setCurrentRow(static_cast<int>(SettingsViewModel::positionInSidebar(model_.selection())));
    }
    showDetail();
}

void SettingsView::showDetail() {
    // The layout is part of the comparison, so switching simple mode rebuilds the detail even when
    // the pane stays the same: (split, X) becomes (single, X). On the first call shown_ is empty,
    // which differs from any pair, so a pane is built.
    const auto wanted = std::make_pair(model_.layout(), model_.detailPane());
    if (shown_ == wanted) return;
    shown_ = wanted;
    if (pane_) {
        // The old pane stays in the layout until its deferred deletion; hiding it keeps it from
        // sharing the space with the new one.
        pane_->hide();
        pane_->deleteLater();
    }
    pane_ = makeSettingsPane(wanted.second, panes_);
    detailLayout_->addWidget(pane_);
}

}  // namespace vell
