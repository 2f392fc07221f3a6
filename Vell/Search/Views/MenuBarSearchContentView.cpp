/*
 * Builds the panel's content and keeps it in step with the content model. Typing goes into the
 * model's search text; changes of the displayed items or of the rename come back through
 * subscriptions to showRows, which hands the rows to the list, picks the loading page or the list
 * and makes the bottom bar's item buttons again. A change of selection touches those buttons
 * alone. The row widgets come from two factories that the constructor passes to the content model.
 */
#include "Vell/Search/Views/MenuBarSearchContentView.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/Foundation/Defaults.h"
#include "Vell/Search/Views/MenuBarSearchItemView.h"
#include "Vell/Search/Views/MenuBarSearchPanel.h"
#include "Vell/Search/Views/SearchBottomBarButton.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SectionedList.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QStyle>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kSearchBarPadding = 15;
constexpr int kSearchFontSize = 18;
// The bottom bar's padding, and the further room at its ends.
constexpr int kBottomBarPadding = 7;
constexpr int kBottomBarEndInset = 4;
// A section header's padding: above and below, and on the left.
constexpr QMargins kSectionHeaderPadding{6, 10, 0, 10};

QWidget* makeSearchLoadingView() {
    auto* loading = new QWidget;
    loading->setObjectName("loadingView");
    auto* layout = new QVBoxLayout(loading);
    layout->addStretch(1);
    auto* text = new QLabel(localizedText("Loading menu bar items\u2026"));
    text->setFont(sharedFonts::title2());
    layout->addWidget(text, 0, Qt::AlignHCenter);
    auto* progress = new QProgressBar;
    // An empty range turns the bar into a busy indicator, since there is no progress to measure.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(80, 6);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return loading;
}

}  // namespace

// rows_ takes its selection and first items from content_, so content_ must stay declared before
// it: members are initialised in the order of their declaration.
MenuBarSearchContentView::MenuBarSearchContentView(MenuBarSearchContentModel::Dependencies dependencies,
                                                   EventSystem& events, QWidget* parent)
    : QWidget(parent),
      panel_(dependencies.panel),
      host_(dependencies.host),
      content_(dependencies,
               {.header = [this](MenuBarSectionName section) { return makeHeader(section); },
                .item = [this](const MenuBarItem& item) { return makeItemRow(item); }}),
      rows_(content_.model().selection, content_.model().displayedItems.get()) {
    setObjectName("searchContent");
    setFixedSize(static_cast<int>(MenuBarSearchPanel::kContentSize.width),
                 static_cast<int>(MenuBarSearchPanel::kContentSize.height));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeSearchBar());
    listArea_ = new QStackedWidget;
    listArea_->addWidget(makeSearchLoadingView());
    list_ = new SectionedList(rows_, events, {.spacing = 0, .contentPadding = QMargins(kListPadding, kListPadding,
                                                                                kListPadding, kListPadding)});
    list_->setObjectName("searchList");
    // The viewport and the widget inside it leave their backgrounds unpainted, so that the glass
    // drawn by paintEvent shows behind the rows.
    list_->viewport()->setAutoFillBackground(false);
    list_->widget()->setAutoFillBackground(false);
    listArea_->addWidget(list_);
    layout->addWidget(listArea_, 1);
    layout->addWidget(makeBottomBar());

    // These observers come after the widgets, because showRows and refreshBottomBar use the list,
    // its stack and the button layout without testing them for null.
    MenuBarSearchModel& model = content_.model();
    bindings_.add(model.displayedItems.observe([this](const auto&) { showRows(); }));
    bindings_.add(model.editingItemTag.observe([this](const auto&) { showRows(); }));
    bindings_.add(model.editingItemWindowID.observe([this](const auto&) { showRows(); }));
    bindings_.add(model.selection.observe([this](const auto&) { refreshBottomBar(); }));
    bindings_.add(panel_.appearance.observe([this](SystemAppearance) { refreshAppearance(); }));
    // Both calls bring the widgets to the present state without waiting for a first change.
    refreshAppearance();
    showRows();
    // Focused at once, and again once the panel has been made key.
    searchField_->setFocus();
    // The field is also the timer's context object, so the call is dropped if the field is
    // destroyed before it runs.
    QTimer::singleShot(0, searchField_, [field = searchField_] { field->setFocus(); });
}

// The view's own subscriptions go first, so that nothing the content model does while it stops can
// rebuild rows or buttons here.
void MenuBarSearchContentView::endFollowing() {
    bindings_.cancelAll();
    content_.endFollowing();
}

// Creates searchField_, which the constructor focuses later, and ties it to the model's search
// text in both directions. The field starts with the text the model already holds, so a remembered
// query is there at once.
QWidget* MenuBarSearchContentView::makeSearchBar() {
    auto* bar = new QWidget;
    auto* stack = new QVBoxLayout(bar);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kSearchBarPadding, kSearchBarPadding, kSearchBarPadding, kSearchBarPadding);
    row->setSpacing(zelMetrics::kRowSpacing);
    auto* symbol = new QLabel;
    symbol->setObjectName("searchSymbol");
    symbol->setPixmap(QPixmap::fromImage(
        systemSymbolImage("magnifyingglass", kSearchFontSize, palette().color(QPalette::PlaceholderText))));
    row->addWidget(symbol);
    searchField_ = new QLineEdit(QString::fromStdString(content_.model().searchText.get()));
    searchField_->setObjectName("searchField");
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(localizedText("Search menu bar items\u2026"));
    searchField_->setAccessibleName(searchField_->placeholderText());
    searchField_->setFont(sharedFonts::system(kSearchFontSize));
    MenuBarSearchModel& model = content_.model();
    // textEdited reports the user's edits and not setText, so a text that came from the model is
    // not written back to it.
    connect(searchField_, &QLineEdit::textEdited, this,
            [&model](const QString& text) { model.searchText.set(text.toStdString()); });
    bindings_.add(model.searchText.observe([field = searchField_](const std::string& text) {
        // The user's own edit comes back here too, and setText would then move the cursor to the
        // end. Typing "i" inside "wf" gives "wif" on both sides, so the field is left alone and
        // the cursor stays after the "i".
        if (field->text().toStdString() != text) field->setText(QString::fromStdString(text));
    }));
    row->addWidget(searchField_, 1);
    stack->addLayout(row);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setContentsMargins(kSearchBarPadding, 0, kSearchBarPadding, 0);
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(kSearchBarPadding, 0, kSearchBarPadding, 0);
    inset->addWidget(divider);
    stack->addLayout(inset);
    return bar;
}

// The settings button and the switch stay for the life of the bar; the stretch pushes the selected
// item's buttons to the right end.
QWidget* MenuBarSearchContentView::makeBottomBar() {
    auto* bar = new QWidget;
    bar->setObjectName("bottomBar");
    auto* row = new QHBoxLayout(bar);
    // That makes 7 + 4 = 11 at the left and right, and 7 above and below.
    row->setContentsMargins(kBottomBarPadding + kBottomBarEndInset, kBottomBarPadding,
                            kBottomBarPadding + kBottomBarEndInset, kBottomBarPadding);
    auto* settings = new SearchBottomBarButton("settingsButton", [this] { content_.openSettings(); }, 0, bar);
    settings->image("ZelCubeStroke");
    row->addWidget(settings);
    auto* keepSearch = new QCheckBox(localizedText("Keep search"));
    keepSearch->setObjectName("keepSearch");
    // Set before the signal is connected, so that showing the stored setting does not store it
    // again.
    keepSearch->setChecked(Defaults::isOn(Defaults::Key::rememberSearchQuery));
    connect(keepSearch, &QCheckBox::toggled, this, [](bool on) {
        Defaults::store().set(std::string(Defaults::rawValue(Defaults::Key::rememberSearchQuery)), on);
    });
    // The window's base is clear, for the fields; the switch's box needs a colour of its own.
    QPalette box = keepSearch->palette();
    box.setColor(QPalette::Base, QColor(128, 128, 128, 90));
    keepSearch->setPalette(box);
    keepSearch->setFont(sharedFonts::miniControl());
    row->addWidget(keepSearch);
    row->addStretch(1);
    // A layout of its own, so that refreshBottomBar can empty it without touching the settings
    // button or the switch.
    itemButtons_ = new QHBoxLayout;
    itemButtons_->setContentsMargins(0, 0, 0, 0);
    row->addLayout(itemButtons_);
    return bar;
}

// Rows take the list's whole width, less its padding and the scroll bar.
int MenuBarSearchContentView::rowWidth() const {
    // The scroll bar's room is taken off whether or not one shows, so the width does not change
    // with the number of rows. With content 600 wide and a scroll bar of 15 this gives 600 - 16 -
    // 15 = 569.
    return static_cast<int>(MenuBarSearchPanel::kContentSize.width) - 2 * kListPadding -
           style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

// The row chooses between a name and a rename field in its constructor, which is why the start or
// end of a rename needs new rows.
QWidget* MenuBarSearchContentView::makeItemRow(const MenuBarItem& item) {
    auto* row = new MenuBarSearchItemView(content_, host_, item);
    row->setFixedWidth(rowWidth());
    return row;
}

QWidget* MenuBarSearchContentView::makeHeader(MenuBarSectionName section) const {
    auto* header = new QLabel(localizedText(title(section)));
    header->setObjectName("sectionHeader");
    header->setFont(sharedFonts::weighted(sharedFonts::body(), QFont::DemiBold));
    header->setContentsMargins(kSectionHeaderPadding);
    header->setFixedWidth(rowWidth());
    setLabelColour(*header, labelColors::secondary);
    return header;
}

// Runs at each change of the items or of the rename. The buttons are refreshed here as well,
// because a rename swaps them and the selected item may have gone. The focus comes last: it needs
// the rename field of the new rows, and that field starts from the model's edited name, so typing
// survives the rebuild.
void MenuBarSearchContentView::showRows() {
    list_->setEditing(content_.isRenaming());
    rows_.setItems(content_.model().displayedItems.get());
    // Page 0 is the loading view and page 1 the list, in the order the constructor added them.
    listArea_->setCurrentIndex(content_.isLoading() ? 0 : 1);
    refreshBottomBar();
    for (SectionedListRow* row : list_->rowViews()) {
        // Headers are plain labels, for which the cast gives null.
        const auto* item = dynamic_cast<const MenuBarSearchItemView*>(row->content());
        if (item && item->renameField()) item->renameField()->setFocus();
    }
}

// The old buttons go once the turn is over, since the change may come from one of them.
void MenuBarSearchContentView::refreshBottomBar() {
    // takeAt hands over the layout item, which is deleted at once, while its button is only hidden
    // until the later deletion. The layout holds nothing but buttons; a stretch or spacer in it
    // would make widget() null here.
    while (QLayoutItem* item = itemButtons_->takeAt(0)) {
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    const std::optional<MenuBarItem> selected = content_.selectedItem();
    // Without a selected item the button area stays empty.
    if (!selected) return;
    // For a nested layout this is the widget that carries the outer one, the bottom bar, so the
    // new buttons are created inside it.
    QWidget* bar = itemButtons_->parentWidget();
    // A rename takes the place of the usual pair, so this branch returns before those buttons are
    // made.
    if (content_.isRenaming()) {
        addItemButton(&(new SearchBottomBarButton("discardButton", [this] { content_.discardRename(); }, 5,
                                                            bar))
                                     ->text("Discard")
                                     .escapeCap());
        itemButtons_->addWidget(
            &(new SearchBottomBarButton("confirmButton", [this] { content_.commitRename(); }, 6, bar))
                 ->text("Confirm")
                 .returnCap());
        return;
    }
    addItemButton(&(new SearchBottomBarButton("editNameButton", [this] { content_.beginRename(); }, 5, bar))
                                 ->text("Edit Name")
                                 .characterCap("\u2318")
                                 .plain("+")
                                 .characterCap("E"));
    // The item is captured by value, because `selected` ends with this function while the button
    // lives on.
    addItemButton(&(new SearchBottomBarButton("showItemButton",
                                                        [this, item = *selected] { content_.performItemAction(item); },
                                                        6, bar))
                                 ->text(content_.showItemTitle(*selected))
                                 .returnCap());
}

// Shown at once, so that it takes a click in this very turn.
void MenuBarSearchContentView::addItemButton(QWidget* button) {
    itemButtons_->addWidget(button);
    button->show();
}

// The list is told its scheme outright; the glass takes its colour from the palette at each paint,
// so a repaint is enough for it.
void MenuBarSearchContentView::refreshAppearance() {
    list_->setColorScheme(panel_.appearance.get() == SystemAppearance::dark ? ColorScheme::dark : ColorScheme::light);
    update();
}

// The glass, rounded as the panel is.
void MenuBarSearchContentView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    // The corners outside the rounding are left unpainted, so they stay clear on a translucent
    // window.
    painter.drawRoundedRect(QRectF(rect()), MenuBarSearchPanel::kCornerRadius, MenuBarSearchPanel::kCornerRadius);
}

}  // namespace vell
