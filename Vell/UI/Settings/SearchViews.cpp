/*
 * Builds the widgets of the settings search: the field, the grouped list of results and the view
 * for no results. An edit in the field goes to the SearchModel, and the field takes its shown text
 * back from the model, so typing, clearing and changes from elsewhere end in the same showText.
 * The results list is made once from the groups it is given and reports a clicked entry through
 * onSelect. Colours are resolved for the light or dark appearance when they are drawn, not when
 * the widgets are made.
 */
#include "Vell/UI/Settings/SearchViews.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LineLimitedLabel.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsPaneIcon.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// Multiplies the separator colour's own alpha instead of replacing it: an alpha of 0.2 would be
// drawn as 0.09.
constexpr double kSearchDividerOpacity = 0.45;
// The search's own room, the same in every list of results.
// A result's padding, and between the texts of a result and between a group's header and its results.
constexpr QMargins kResultPadding{10, 8, 10, 8};
constexpr int kStackedSpacing = 3;
// A group's header: its padding, and between the pane's icon and its title.
constexpr QMargins kGroupHeaderPadding{6, 4, 6, 4};
constexpr int kIconSpacing = 7;
constexpr QMargins kDividerPadding{6, 8, 6, 8};
// The field's outer inset, then its capsule's own padding.
constexpr QMargins kFieldInset{12, 10, 12, 8};
constexpr QMargins kFieldPadding{10, 6, 10, 6};
constexpr QMargins kResultsInset{10, 0, 10, 12};
constexpr QMargins kEmptyInset{16, 0, 16, 24};

// The font serves only to size the symbol: the label is a fixed square as high as one line of it,
// which keeps the symbol in proportion to text in that font.
QLabel* searchSymbolLabel(std::string symbol, const QFont& font, QColor role, QWidget* parent) {
    auto* label = new QLabel(parent);
    const int side = QFontMetrics(font).height();
    showSymbol(*label, std::move(symbol), side, role);
    label->setFixedSize(side, side);
    return label;
}

// As wide as the row gives, wrapping there onto its lines at most and ending in an ellipsis when cut short.
QLabel* searchTextLabel(const QString& text, const QFont& font, const QColor& color, int mostLines,
                        QWidget* parent) {
    auto* label = new LineLimitedLabel(text, mostLines, parent);
    label->setFont(font);
    setLabelColour(*label, color);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}

// One result: its title (medium while the pointer is over it), its section or description, and a chevron that
// turns to the accent colour and steps right while hovered; filled behind by its pressed and hovered states. The
// content lets every click through to the button, so the whole row takes it.
class SearchResultButton final : public QAbstractButton {
public:
    SearchResultButton(const SearchEntry& entry, QWidget* parent) : QAbstractButton(parent) {
        setObjectName("settingsSearchResult");
        const QString title = QString::fromStdString(entry.titleKey.localized());
        // The button's own text is not drawn, as paintEvent fills just the background; title_ is
        // what shows the words.
        setText(title);
        setAccessibleName(title);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(kResultPadding);
        row->setSpacing(zelMetrics::kControlSpacing);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(kStackedSpacing);
        title_ = searchTextLabel(title, sharedFonts::body(), labelColors::primary, 2, this);
        title_->setObjectName("settingsSearchResultTitle");
        texts->addWidget(title_);
        // The section wins over the description, so an entry with both shows the section alone,
        // and one with neither shows its title alone.
        if (entry.sectionKey) {
            auto* section = searchTextLabel(QString::fromStdString(entry.sectionKey->localized()),
                                            sharedFonts::caption(), labelColors::secondary, 1, this);
            section->setObjectName("settingsSearchResultSection");
            texts->addWidget(section);
        } else if (entry.descriptionText) {
            auto* description = searchTextLabel(QString::fromStdString(*entry.descriptionText),
                                                sharedFonts::caption(), labelColors::tertiary, 2, this);
            description->setObjectName("settingsSearchResultDescription");
            texts->addWidget(description);
        }
        row->addLayout(texts, 1);
        chevron_ = new QLabel(this);
        row->addWidget(chevron_, 0, Qt::AlignVCenter);
        // This must come after the labels are made, because findChildren returns just the children
        // that exist by now. One added later would take the mouse itself and keep clicks on it
        // from the button.
        for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Gives the title its first font and the chevron its first drawing, so title_ and chevron_
        // must both be set before it.
        showHovering(false);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void enterEvent(QEnterEvent* event) override {
        showHovering(true);
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        showHovering(false);
        QAbstractButton::leaveEvent(event);
    }
    // The clickable area is the rounded shape that is painted, so a click in a corner outside the
    // curve does not press the row.
    bool hitButton(const QPoint& position) const override { return rowShape().contains(position); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool pressed = isDown();
        painter.setOpacity(pressed ? 0.92 : 1);
        QColor fill = labelColors::inAppearance(labelColors::quaternary, isDarkPalette(palette()));
        // Pressed is tested before hovered, and a row in neither state gets alpha 0 in both
        // layers. This layer scales the colour's own alpha, while the accent below has its alpha
        // replaced: 0.28 when pressed, which the painter's opacity of 0.92 brings to about 0.26.
        fill.setAlphaF(static_cast<float>(fill.alphaF() * (pressed ? 0.65 : isHovering_ ? 0.42 : 0)));
        QColor accent = labelColors::inAppearance(labelColors::accent, isDarkPalette(palette()));
        accent.setAlphaF(pressed ? 0.28f : isHovering_ ? 0.16f : 0);
        painter.fillPath(rowShape(), fill);
        painter.fillPath(rowShape(), accent);
    }

private:
    QPainterPath rowShape() const {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), zelMetrics::kRowBoxRadius, zelMetrics::kRowBoxRadius);
        return shape;
    }
    void showHovering(bool isHovering) {
        // Stored first, because both drawChevron and paintEvent read it to choose their colours.
        isHovering_ = isHovering;
        title_->setFont(sharedFonts::weighted(sharedFonts::body(), isHovering ? QFont::Medium : QFont::Normal));
        followWindowAppearance(*chevron_, "searchResultChevron", [this](bool dark) { drawChevron(dark); });
        // The left and right margins add up to 1 in both states, so the chevron moves one point
        // without changing the room the label asks for and the texts beside it do not shift.
        chevron_->setContentsMargins(isHovering ? 1 : 0, 0, isHovering ? 0 : 1, 0);
        update();
    }
    void drawChevron(bool dark) {
        QColor color = labelColors::inAppearance(isHovering_ ? labelColors::accent : labelColors::secondary, dark);
        // At rest the secondary colour is dimmed to 0.55 of its alpha; while hovered the accent
        // colour keeps its full alpha.
        if (!isHovering_) color.setAlphaF(color.alphaF() * 0.55f);
        const QFont font = sharedFonts::weighted(sharedFonts::caption2(), QFont::DemiBold);
        const int side = QFontMetrics(font).height();
        chevron_->setPixmap(QPixmap::fromImage(systemSymbolImage("chevron.right", side, color)));
    }

    QLabel* title_ = nullptr;
    QLabel* chevron_ = nullptr;
    bool isHovering_ = false;
};

// One pane's results: a header with the pane's icon and title, then a row per entry.
QWidget* searchGroupSection(const SearchGroup& group, const std::function<void(const SearchEntry&)>& onSelect) {
    auto* section = new QWidget;
    section->setObjectName("settingsSearchGroup");
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kStackedSpacing);
    auto* header = new QWidget(section);
    header->setObjectName("settingsSearchGroupHeader");
    header->setAccessibleName(localizedText(title(group.pane)));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(kGroupHeaderPadding);
    headerLayout->setSpacing(kIconSpacing);
    // The function is qualified because the variable being declared has the same name and already
    // hides it within its own initializer.
    std::unique_ptr<QWidget> icon = vell::icon(group.pane).view();
    icon->setFont(sharedFonts::weighted(sharedFonts::callout(), QFont::DemiBold));
    icon->setFixedSize(18, 18);
    // The layout is installed on the header, so adding the icon makes the header its parent and
    // owner; release gives up the pointer's claim, which would otherwise delete it a second time.
    headerLayout->addWidget(icon.release());
    auto* paneTitle = searchTextLabel(localizedText(title(group.pane)),
                                      sharedFonts::weighted(sharedFonts::caption(), QFont::DemiBold),
                                      labelColors::secondary, 1, header);
    paneTitle->setObjectName("settingsSearchGroupTitle");
    headerLayout->addWidget(paneTitle, 1);
    layout->addWidget(header);
    // The results have a layout of their own because the spacing between them differs from that
    // between the header and the first result.
    auto* results = new QVBoxLayout;
    results->setSpacing(zelMetrics::kDescriptionSpacing);
    for (const SearchEntry& entry : group.entries) {
        auto* button = new SearchResultButton(entry, section);
        // The handler holds copies of the callback and the entry, since the group is passed by
        // reference and may be gone by the time of a click. With the section as context, the
        // connection ends when the section does.
        QObject::connect(button, &QAbstractButton::clicked, section, [onSelect, entry] { onSelect(entry); });
        results->addWidget(button);
    }
    layout->addLayout(results);
    return section;
}

QWidget* searchGroupDivider() {
    auto* divider = new QWidget;
    divider->setObjectName("settingsSearchDivider");
    auto* layout = new QVBoxLayout(divider);
    layout->setContentsMargins(kDividerPadding);
    auto* line = new QFrame(divider);
    line->setFixedHeight(1);
    // The style sheet holds a literal colour, so the text has to be made anew for the appearance
    // in force.
    followAppearanceInStyleSheet(*line, [](bool dark) {
        QColor color = labelColors::inAppearance(labelColors::separator, dark);
        color.setAlphaF(static_cast<float>(color.alphaF() * kSearchDividerOpacity));
        return QStringLiteral("QFrame { background-color: %1; border: none; }").arg(styleSheetColour(color));
    });
    layout->addWidget(line);
    return divider;
}

}  // namespace

SearchField::SearchField(SearchModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName("settingsSearchField");
    auto* layout = new QHBoxLayout(this);
    // The two insets add up to 22 left and right, 16 above and 14 below. paintEvent takes off
    // kFieldInset alone, which leaves kFieldPadding between the capsule's edge and its content.
    layout->setContentsMargins(kFieldInset + kFieldPadding);
    layout->setSpacing(zelMetrics::kControlSpacing);
    layout->addWidget(searchSymbolLabel("magnifyingglass", sharedFonts::weighted(sharedFonts::body(), QFont::Medium),
                                        labelColors::secondary, this));
    text_ = new QLineEdit(this);
    text_->setObjectName("settingsSearchText");
    text_->setPlaceholderText(localizedText("Search"));
    text_->setAccessibleName(localizedText("Search"));
    text_->setFont(sharedFonts::body());
    text_->setFrame(false);
    text_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The capsule shows through; the field's other colours come from its window's palette, so that they follow a
    // switch of the appearance, which a style sheet would hold to the palette the field was polished with.
    QPalette seeThrough;
    seeThrough.setColor(QPalette::Base, Qt::transparent);
    text_->setPalette(seeThrough);
    text_->installEventFilter(this);
    layout->addWidget(text_, 1);
    clear_ = new QToolButton(this);
    clear_->setObjectName("settingsSearchClearButton");
    clear_->setAutoRaise(true);
    clear_->setAccessibleName(localizedText("Clear search"));
    showButtonSymbol(*clear_, "xmark.circle.fill", labelColors::tertiary, QFontMetrics(sharedFonts::body()).height());
    // Keeping the room while hidden stops the text from changing width when the first character
    // makes the button appear.
    QSizePolicy keepsItsPlace = clear_->sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    clear_->setSizePolicy(keepsItsPlace);
    layout->addWidget(clear_);
    // Clearing goes through the model, not the line edit: the model's change then empties the text
    // and hides the button by showText.
    connect(clear_, &QToolButton::clicked, this, [this] { model_.setSearchText(std::string()); });
    // textEdited fires for the user's edits but not for setText, so the text that showText puts in
    // does not come back to the model as a new query.
    connect(text_, &QLineEdit::textEdited, this,
            [this](const QString& typed) { model_.setSearchText(typed.toStdString()); });
    // Comes last, since showText uses both text_ and clear_.
    textChanges_ = model_.searchText().publisher().sink([this](const std::string& text) { showText(text); });
}

void SearchField::showText(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // Typed text comes back from the model equal to what the field holds. Setting it again would
    // move the cursor to the end and drop the undo history, which would disturb typing in the
    // middle of a word.
    if (text_->text() != shown) text_->setText(shown);
    // Hidden, it keeps its place, shows nothing, takes no clicks and is not read out.
    clear_->setVisible(!text.empty());
}

bool SearchField::eventFilter(QObject* watched, QEvent* event) {
    // The focus belongs to the line edit, but the border that shows it is painted by this widget,
    // which must therefore be asked to repaint. The event still goes on to the line edit.
    if (watched == text_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point border drawn inside the inset.
    const QRectF capsule = QRectF(rect()).marginsRemoved(QMarginsF(kFieldInset) + QMarginsF(0.25, 0.25, 0.25, 0.25));
    // Half the height makes the ends full semicircles: a widget 50 high leaves 50 - 10 - 8 - 0.5 =
    // 31.5 for the capsule, so the radius is 15.75.
    const double radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    const bool dark = isDarkPalette(palette());
    painter.fillPath(shape, labelColors::inAppearance(labelColors::quaternary, dark));
    QColor border = labelColors::inAppearance(labelColors::separator, dark);
    border.setAlphaF(static_cast<float>(text_->hasFocus() ? 0.65 : 0.35));
    painter.setPen(QPen(border, 0.5));
    painter.drawPath(shape);
}

SearchResultsList::SearchResultsList(const std::vector<SearchGroup>& groups,
                                     std::function<void(const SearchEntry&)> onSelect, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName("settingsSearchResults");
    setFrameShape(QFrame::NoFrame);
    // Lets the content take the viewport's width, so that long titles wrap there; with the
    // horizontal bar off, there would be no bar to reach text beyond it.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(kResultsInset);
    // No spacing is needed, as a divider brings its own: 8 above, the line of 1 and 8 below, 17 in
    // all.
    layout->setSpacing(0);
    for (std::size_t index = 0; index < groups.size(); ++index) {
        if (index > 0) layout->addWidget(searchGroupDivider());
        layout->addWidget(searchGroupSection(groups[index], onSelect));
    }
    // Takes up the height left over, so that a few results stay at the top instead of spreading
    // out.
    layout->addStretch(1);
    // Called once the layout is filled, because the scroll area sizes the content by it. The
    // scroll area owns the content from here on.
    setWidget(content);
}

SearchEmptyView::SearchEmptyView(QWidget* parent) : QWidget(parent) {
    setObjectName("settingsSearchEmpty");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kEmptyInset);
    layout->setSpacing(zelMetrics::kRowSpacing);
    // Equal stretches above and below hold the symbol and the text in the middle of the height.
    layout->addStretch(1);
    layout->addWidget(searchSymbolLabel("magnifyingglass", sharedFonts::weighted(sharedFonts::title(), QFont::Light),
                                        labelColors::tertiary, this),
                      0, Qt::AlignHCenter);
    auto* text = searchTextLabel(localizedText("No settings found"), sharedFonts::subheadline(),
                                 labelColors::secondary, 2, this);
    text->setObjectName("settingsSearchEmptyText");
    // Replaces the leading alignment from searchTextLabel, so that wrapped lines are centred under
    // the symbol.
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace vell
