/*
 * Shows the layout bars as titled rows, each with a sort button, and covers them with a loading or
 * failure message while the model has no items. The constructor builds the widgets that stay, and
 * each notification from the model runs update(), which reads the model's whole state again
 * instead of applying a change. Rows are the exception: they are replaced only when the list of
 * shown sections differs. Show and hide events tell the model when the section comes into view and
 * leaves it.
 */
#include "Vell/UI/Layout/LayoutBarsSection.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kRowSpacing = 20;
constexpr int kTitleInset = 8;

QLabel* makeTitle() {
    auto* title = new QLabel;
    title->setObjectName("activeDisplayTitle");
    title->setTextFormat(Qt::PlainText);
    return title;
}

QLabel* makeArrangingFooter() {
    const QString sentences[] = {
        localizedText("Drag to arrange your menu bar items into different sections."),
        localizedText("Move the New Items badge to choose where newly detected items will appear."),
        localizedText("Items can also be arranged by ⌘ Command + dragging them in the menu bar."),
        localizedText("Click an item to open it. Hidden items are temporarily revealed."),
    };
    QStringList joined(std::begin(sentences), std::end(sentences));
    QLabel* footer = makeSettingsText(joined.join(' '), sharedFonts::footnote(), labelColors::secondary);
    footer->setObjectName("layoutBarsFooter");
    footer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return footer;
}

QLabel* centredText(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The base class takes the title label as its header, and the cast turns that header back into a
// QLabel, so whatever is passed as the header here must stay a QLabel.
LayoutBarsSection::LayoutBarsSection(LayoutBarsSectionDependencies dependencies, QWidget* parent)
    : ZelSection(true, makeTitle(), makeArrangingFooter(), parent), makeBar_(std::move(dependencies.makeBar)),
      model_(std::move(dependencies.model)), title_(static_cast<QLabel*>(header())) {
    setObjectName("layoutBarsSection");
    auto* content = new QWidget;
    auto* stack = new QGridLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(makeBarsBlock(), 0, 0);
    // Sharing the grid cell lays the overlay over the bars. It is added second, which stacks it on
    // top, and the alignment keeps it at its own size in the centre instead of filling the cell.
    stack->addWidget(makeOverlay(), 0, 0, Qt::AlignCenter);
    addRow(content);
    followsModel_ = model_.observe([this] { update(); });
    // The first fill must come after both blocks are built, since update() uses their widgets
    // without checking them.
    update();
}

LayoutBarsSection::~LayoutBarsSection() = default;

QWidget* LayoutBarsSection::makeBarsBlock() {
    // The dimming and the blur are two effects, and a widget takes only one.
    dimmed_ = new QWidget;
    auto* holder = new QVBoxLayout(dimmed_);
    holder->setContentsMargins(0, 0, 0, 0);
    bars_ = new QWidget;
    bars_->setObjectName("layoutBarsBlock");
    auto* rows = new QVBoxLayout(bars_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowSpacing);
    holder->addWidget(bars_);
    return dimmed_;
}

QWidget* LayoutBarsSection::makeOverlay() {
    overlay_ = new QWidget;
    overlay_->setObjectName("layoutLoadStateOverlay");
    auto* stack = new QVBoxLayout(overlay_);
    stack->setSpacing(zelMetrics::kControlSpacing);
    loadingText_ = centredText(localizedText("Loading menu bar items…"), "loadingMenuBarItems");
    stack->addWidget(loadingText_);
    spinner_ = new QProgressBar;
    // An equal minimum and maximum of 0 turn the bar into Qt's busy indicator, which shows no
    // amount of progress.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(80, 6);
    stack->addWidget(spinner_, 0, Qt::AlignHCenter);

    auto* explanation = new QVBoxLayout;
    explanation->setSpacing(zelMetrics::kTightSpacing);
    dividersHidden_ = centredText(localizedText("One or more section dividers are hidden by macOS"), "dividersHidden");
    explanation->addWidget(dividersHidden_);
    // The sentence is translated with its placeholder still in it and filled afterwards, so a
    // translation may put the application's name where its grammar needs it.
    enableDividers_ = centredText(QString::fromStdString(formatLocalized(
                                      localizedText("Check System Settings > Menu Bar and enable %@").toStdString(),
                                      settingsAppName())),
                                  "enableDividers");
    const QFont bold = sharedFonts::weighted(sharedFonts::callout(), QFont::Bold);
    enableDividers_->setFont(bold);
    setLabelColour(*enableDividers_, labelColors::secondary);
    explanation->addWidget(enableDividers_);
    unableToLoad_ = centredText(localizedText("Unable to load menu bar items"), "unableToLoadMenuBarItems");
    explanation->addWidget(unableToLoad_);
    stack->addLayout(explanation);
    return overlay_;
}

QWidget* LayoutBarsSection::makeRow(MenuBarSectionName section) {
    auto* row = new QWidget;
    row->setObjectName(QString("layoutBarRow.") + QString::fromUtf8(rawValue(section).data(), rawValue(section).size()));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(kTitleInset, 0, 0, 0);
    auto* title = new QLabel(localizedText(vell::title(section)));
    title->setFont(sharedFonts::semiboldHeadline());
    titleLine->addWidget(title);
    titleLine->addStretch();
    auto* sort = new QPushButton(localizedText("Sort A→Z"));
    sort->setObjectName("sortSectionButton");
    sort->setFlat(true);
    sort->setToolTip(localizedText("Sort the items in this section alphabetically by name."));
    connect(sort, &QPushButton::clicked, this, [this, section] { model_.sortSection(section); });
    titleLine->addWidget(sort);
    stack->addLayout(titleLine);
    // Each row built gets a new bar. The layout makes it a child of the row, so the bar is
    // destroyed along with its row.
    QWidget* bar = makeBar_(section);
    stack->addWidget(bar);
    sortButtons_[section] = sort;
    barWidgets_[section] = bar;
    return row;
}

// Compares the sections in order, so a changed order also rebuilds everything. Going from two
// shown sections to three discards both old rows and makes three new ones, bars included, while an
// unchanged list leaves the existing bars untouched.
void LayoutBarsSection::showRows() {
    const std::vector<MenuBarSectionName> shown = model_.shownSections();
    if (shown == shownRows_) return;
    // A row may go while its own sort button's press is being handled.
    for (QWidget* row : bars_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Deletion waits for the event loop, so the old row is hidden first. A layout gives hidden
        // widgets no space, and the new rows do not appear below the old ones in the meantime.
        row->hide();
        row->deleteLater();
    }
    sortButtons_.clear();
    barWidgets_.clear();
    shownRows_ = shown;
    for (const MenuBarSectionName section : shown) bars_->layout()->addWidget(makeRow(section));
}

void LayoutBarsSection::update() {
    const std::optional<std::string> displayName = model_.activeDisplayTitle();
    title_->setText(displayName ? localizedText("Active display: ") + QString::fromStdString(*displayName) : QString());
    header()->parentWidget()->setVisible(displayName.has_value());

    showRows();
    const bool hasItems = model_.hasItems();
    if (hasItems) {
        // Qt deletes an effect when it is replaced by null, so new ones are made when the items go
        // away again. Both effects are set and cleared together, which lets the test of the bars'
        // effect below stand for the pair.
        dimmed_->setGraphicsEffect(nullptr);
        bars_->setGraphicsEffect(nullptr);
    } else if (!bars_->graphicsEffect()) {
        auto* opacity = new QGraphicsOpacityEffect;
        opacity->setOpacity(kEmptyOpacity);
        dimmed_->setGraphicsEffect(opacity);
        auto* blur = new QGraphicsBlurEffect;
        blur->setBlurRadius(kEmptyBlurRadius);
        bars_->setGraphicsEffect(blur);
    }
    // The attribute covers the children too, so the bars and sort buttons take no clicks while
    // they are dimmed.
    dimmed_->setAttribute(Qt::WA_TransparentForMouseEvents, !hasItems);

    overlay_->setVisible(!hasItems);
    // Before the deadline the loading text and spinner show, whatever the dividers' state. After
    // it exactly one explanation shows: with the dividers missing, the two lines about them,
    // otherwise the general failure text.
    const bool deadline = model_.loadDeadlineReached();
    const bool dividersMissing = model_.areControlItemsMissing();
    loadingText_->setVisible(!deadline);
    spinner_->setVisible(!deadline);
    dividersHidden_->setVisible(deadline && dividersMissing);
    enableDividers_->setVisible(deadline && dividersMissing);
    unableToLoad_->setVisible(deadline && !dividersMissing);
}

// The flag pairs the calls to the model: a second show event with no hide between them does not
// call appear() again.
void LayoutBarsSection::showEvent(QShowEvent* event) {
    ZelSection::showEvent(event);
    if (isShown_) return;
    isShown_ = true;
    model_.appear();
}

// A hide event that comes before the first show is not passed on, so disappear() always follows an
// appear().
void LayoutBarsSection::hideEvent(QHideEvent* event) {
    ZelSection::hideEvent(event);
    if (!isShown_) return;
    isShown_ = false;
    model_.disappear();
}

}  // namespace vell
