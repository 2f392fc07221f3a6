/*
 * Shows item groups as editable rows with two pickers for making new ones, and redraws from
 * snapshots. follow() works out the rows, names and choices, compares them with what was last
 * shown and rebuilds only the parts that differ. Buttons and fields change nothing on screen by
 * themselves: they call the group manager, whose change notice leads back to follow(). Unsent
 * names and the two picks are kept in members outside the widgets, so they survive a rebuild.
 */
#include "Vell/UI/Layout/MenuBarLayoutGroupsSection.h"

#include "Vell/ItemGroups/MenuBarItemGroupManager.h"
#include "Vell/ItemManager/ItemCacheSource.h"
#include "Vell/UI/Kit/AnnotationView.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/DestructiveRole.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsTexts.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vell {

namespace {

using MenuBarLayoutGroupRows::GroupRow;

constexpr int kMemberIndent = 12;
constexpr int kRemoveSymbolSide = 14;

QHBoxLayout* bareLine(QWidget& widget, int spacing) {
    auto* line = new QHBoxLayout(&widget);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

QFrame* makeDivider() {
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    setLabelColour(*divider, labelColors::separator);
    return divider;
}

}  // namespace

MenuBarLayoutGroupsSection::MenuBarLayoutGroupsSection(Dependencies dependencies, QWidget* parent)
    : ZelSection(true, new QLabel(localizedText("Item groups")), nullptr, parent), dependencies_(dependencies) {
    setObjectName("itemGroupsSection");
    auto* list = new QWidget;
    rowsLayout_ = new QVBoxLayout(list);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    note_ = makeSettingsText({}, sharedFonts::footnote(), labelColors::secondary);
    note_->setObjectName("itemGroupsNote");
    rowsLayout_->addWidget(note_);
    addRow(list);

    auto* creation = new QWidget;
    pickersLayout_ = new QVBoxLayout(creation);
    pickersLayout_->setContentsMargins(0, 0, 0, 0);
    pickersLayout_->setSpacing(zelMetrics::kControlSpacing);
    create_ = new QPushButton(localizedText("Create Group"));
    create_->setObjectName("createGroupButton");
    connect(create_, &QPushButton::clicked, this, [this] { createGroup(); });
    pickersLayout_->addWidget(new AnnotationView(
        create_, localizedText("Grouped items stay adjacent: drag any member and the whole group moves with it.")));
    addRow(creation);

    // The first fill comes after the layouts, the note and the button exist, because it writes to
    // all of them.
    follow();
    changes_.add(dependencies_.itemCache.observeItemCache([this] { follow(); }));
    changes_.add(dependencies_.groups.groupSet.observe([this](const MenuBarItemGroupSet&) { follow(); }));
}

MenuBarLayoutGroupsSection::~MenuBarLayoutGroupsSection() = default;

QLineEdit* MenuBarLayoutGroupsSection::nameField(const UUID& group) const {
    const auto found = nameFields_.find(group);
    return found != nameFields_.end() ? found->second : nullptr;
}

// Redraws only what changed, so that a name field being typed in keeps its focus while the cache moves on.
void MenuBarLayoutGroupsSection::follow() {
    // One snapshot feeds everything below, so rows, names and choices agree with each other.
    const std::vector<MenuBarItem> items = dependencies_.itemCache.currentItemCache().managedItems();
    liveItems_ = MenuBarLayoutGroupRows::liveItemsByID(items);
    groupable_ = MenuBarLayoutGroupRows::groupableItems(items);
    rows_ = MenuBarLayoutGroupRows::groupRows(dependencies_.groups, items, dependencies_.workspace);
    Shown now{rows_, MenuBarLayoutGroupRows::itemNames(groupable_, liveItems_, dependencies_.workspace), {}};
    for (const MenuBarItem& item : groupable_) {
        // The lookup with at() always finds a name, as itemNames made one for each groupable item.
        // The move is only a cast until emplace_back runs, so the identifier is still whole when
        // the name is looked up.
        std::string identifier = item.tag.tagIdentifier();
        now.choices.emplace_back(now.names.at(identifier), std::move(identifier));
    }
    // Names count as part of the rows because the member lines print them. When a member of a
    // stored group quits, the row stays equal but its name goes from the map, and the line has to
    // change to "not running".
    const bool rowsChanged = !shown_ || shown_->rows != now.rows || shown_->names != now.names;
    const bool choicesChanged = !shown_ || shown_->choices != now.choices;
    // Must be stored before the redraws, which read the names and choices back from shown_.
    shown_ = std::move(now);
    if (rowsChanged) showRows();
    if (choicesChanged) showPickers();
}

// The old list goes later: the button that changed the groups may be one of its own.
void MenuBarLayoutGroupsSection::showRows() {
    // The focus and cursor are noted before the old list is hidden, since hiding a focused field
    // takes its focus away.
    std::optional<UUID> focused;
    int cursor = 0;
    for (const auto& [group, field] : nameFields_) {
        if (!field->hasFocus()) continue;
        focused = group;
        cursor = field->cursorPosition();
    }
    if (rowList_) {
        rowList_->hide();
        rowList_->deleteLater();
    }
    // These pointers lead into the old list, which is about to be deleted; makeNameField fills the
    // map again for the new rows.
    nameFields_.clear();
    rowList_ = new QWidget;
    rowList_->setObjectName("itemGroupRows");
    auto* list = new QVBoxLayout(rowList_);
    list->setContentsMargins(0, 0, 0, 0);
    for (const GroupRow& row : rows_) {
        list->addWidget(makeRow(row));
        // A line goes between rows but not after the last, so three rows get two. The last one is
        // told by its identity, which therefore has to be unique in the list.
        if (row.identity() != rows_.back().identity()) list->addWidget(makeDivider());
    }
    // In its place before it shows: shown without a parent it would be a window of its own.
    rowsLayout_->insertWidget(0, rowList_);
    // An empty list is hidden, leaving only the note.
    rowList_->setVisible(!rows_.empty());
    note_->setText(rows_.empty()
                       ? localizedText("Pick two items below to group them. Grouped items always move together.")
                       : localizedText("Groups always move together: drag any member in the bars above and the "
                                       "whole group follows."));
    // Focus returns only if the group still has a row. The field's text needs no care here, as
    // makeNameField has already put back anything unsent.
    if (QLineEdit* field = focused ? nameField(*focused) : nullptr) {
        field->setFocus();
        field->setCursorPosition(cursor);
    }
}

QWidget* MenuBarLayoutGroupsSection::makeRow(const GroupRow& row) {
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromStdString("itemGroupRow." + row.identity()));
    auto* stack = new QVBoxLayout(widget);
    stack->setContentsMargins(0, zelMetrics::kTightSpacing, 0, zelMetrics::kTightSpacing);
    stack->setSpacing(zelMetrics::kControlSpacing);
    stack->addWidget(makeHeader(row));
    // Only members of stored groups get a remove button; an automatic group can only be ungrouped
    // as a whole.
    for (const std::string& member : row.memberIdentifiers) stack->addWidget(makeMemberLine(member, row.isUserGroup()));
    return widget;
}

QWidget* MenuBarLayoutGroupsSection::makeHeader(const GroupRow& row) {
    auto* header = new QWidget;
    QHBoxLayout* line = bareLine(*header, 6);
    // The pointer is null for an automatic group, which gets a fixed label in place of a field.
    if (const UUID* group = row.origin.userGroupID()) {
        line->addWidget(makeNameField(*group, row.name), 0, Qt::AlignVCenter);
    } else {
        line->addWidget(new QLabel(QString::fromStdString(row.name)), 0, Qt::AlignVCenter);
        line->addWidget(makeSettingsText(localizedText("automatic"), sharedFonts::caption(), labelColors::secondary), 0,
                        Qt::AlignVCenter);
    }
    line->addStretch(1);
    auto* ungroup = new QPushButton(localizedText("Ungroup"));
    ungroup->setObjectName("ungroupButton");
    setDestructiveRole(*ungroup);
    // The origin is copied into the action, because the row it comes from belongs to rows_, which
    // follow() replaces while the button may still exist.
    connect(ungroup, &QPushButton::clicked, this,
            [this, origin = row.origin] { dependencies_.groups.ungroup(origin); });
    line->addWidget(ungroup, 0, Qt::AlignVCenter);
    return header;
}

QWidget* MenuBarLayoutGroupsSection::makeMemberLine(const std::string& identifier, bool removable) {
    auto* member = new QWidget;
    member->setObjectName(QString::fromStdString("groupMember." + identifier));
    QHBoxLayout* line = bareLine(*member, 8);
    line->setContentsMargins(kMemberIndent, 0, 0, 0);
    // Each live item has an entry in the names, so a missing one means the member isn't running.
    // The line then falls back on the raw identifier.
    const auto live = shown_->names.find(identifier);
    const bool isRunning = live != shown_->names.end();
    line->addWidget(makeSettingsText(QString::fromStdString(isRunning ? live->second : identifier),
                             sharedFonts::callout(), isRunning ? labelColors::primary : labelColors::secondary),
                    0, Qt::AlignVCenter);
    if (!isRunning) {
        line->addWidget(
            makeSettingsText(localizedText("not running"), sharedFonts::caption(), labelColors::secondary), 0,
            Qt::AlignVCenter);
    }
    line->addStretch(1);
    if (removable) {
        auto* remove = new QToolButton;
        remove->setObjectName("removeGroupMemberButton");
        remove->setAutoRaise(true);
        showButtonSymbol(*remove, "minus.circle", labelColors::secondary, kRemoveSymbolSide);
        remove->setToolTip(localizedText("Remove from group"));
        remove->setAccessibleName(localizedText("Remove from group"));
        connect(remove, &QToolButton::clicked, this,
                [this, identifier] { dependencies_.groups.removeMember(identifier); });
        line->addWidget(remove, 0, Qt::AlignVCenter);
    }
    return member;
}

QLineEdit* MenuBarLayoutGroupsSection::makeNameField(const UUID& group, const std::string& name) {
    // Unsent text wins over the stored name, so a rebuild in the middle of typing loses nothing.
    const auto editing = editingNames_.find(group);
    auto* field = new QLineEdit(QString::fromStdString(editing != editingNames_.end() ? editing->second : name));
    field->setObjectName("groupNameField");
    field->setPlaceholderText(localizedText("Group name"));
    field->setAccessibleName(localizedText("Group name"));
    // textEdited is emitted for the person's typing but not for setText, so the text that
    // submitName writes back isn't recorded as unsent.
    connect(field, &QLineEdit::textEdited, this,
            [this, group](const QString& text) { editingNames_[group] = text.toStdString(); });
    // The name is captured as it was when the row was built, and is sent when Return is pressed
    // without any typing.
    connect(field, &QLineEdit::returnPressed, this, [this, group, name] { submitName(group, name); });
    nameFields_[group] = field;
    return field;
}

// The field then shows the name as stored, trimmed or gone, whether or not the groups changed.
void MenuBarLayoutGroupsSection::submitName(const UUID& group, const std::string& storedName) {
    // Both parameters may refer to values held by the field's own connection. They stay valid even
    // if the rename rebuilds the list, because showRows deletes the old field later, not at once.
    const auto editing = editingNames_.find(group);
    const std::string text = editing != editingNames_.end() ? editing->second : storedName;
    dependencies_.groups.renameGroup(MenuBarItemGroupOrigin::user(group), text, {});
    // Dropped only after the rename, so a rebuild during that call still fills the new field with
    // the unsent text. The text set below replaces it.
    editingNames_.erase(group);
    const std::vector<MenuBarItemGroup> groups = dependencies_.groups.groupSet.get().groups;
    const auto stored = std::ranges::find(groups, group, &MenuBarItemGroup::id);
    // The field is looked up again here, since the rename may have put a new one in its place. A
    // group that no longer exists leaves nothing to correct.
    if (QLineEdit* field = nameField(group); field && stored != groups.end()) {
        field->setText(QString::fromStdString(stored->name.value_or("")));
    }
}

void MenuBarLayoutGroupsSection::showPickers() {
    // Both are null on the first call. Later the old pickers are hidden now and deleted once
    // control is back in the event loop.
    for (ZelPicker* old : {firstPicker_, secondPicker_}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    // The first option carries no identifier, so picking it empties the selection.
    std::vector<ZelPickerOption<std::optional<std::string>>> options{
        {localizedText("Choose an item").toStdString(), std::nullopt, std::nullopt}};
    for (const auto& [name, identifier] : shown_->choices) options.push_back({name, std::nullopt, identifier});
    // The selection refers to first_ or second_ itself, so the picker's functions stay valid after
    // this helper returns, and a rebuilt picker starts from the choice made in the old one.
    const auto makePicker = [&](const char* name, const char* label, std::optional<std::string>& selection) {
        ZelPicker* picker = ZelPicker::make<std::optional<std::string>>(
            localizedText(label),
            {[&selection] { return selection; },
             [this, &selection](std::optional<std::string> chosen) {
                 selection = std::move(chosen);
                 showCreatable();
             }},
            options);
        picker->setObjectName(name);
        return picker;
    };
    firstPicker_ = makePicker("firstItemPicker", "First item", first_);
    secondPicker_ = makePicker("secondItemPicker", "Second item", second_);
    // Positions 0 and 1 put the new pickers above the button and above the hidden old ones still
    // waiting to be deleted.
    pickersLayout_->insertWidget(0, firstPicker_);
    pickersLayout_->insertWidget(1, secondPicker_);
    // The selections may have been cleared just before a rebuild, so the button is brought up to
    // date here as well as after each pick.
    showCreatable();
}

void MenuBarLayoutGroupsSection::showCreatable() {
    create_->setEnabled(MenuBarLayoutGroupRows::canCreateGroup(first_, second_));
}

void MenuBarLayoutGroupsSection::createGroup() {
    // Checked again because this method is public and can be called while the button is disabled.
    // It also ensures that both choices hold a value before they are read below.
    if (!MenuBarLayoutGroupRows::canCreateGroup(first_, second_)) return;
    // Choices aren't cleared when an item goes away, so one may drop out here and leave fewer than
    // two items. The list is a copy, unaffected if follow() replaces liveItems_ during the call
    // below.
    const std::vector<MenuBarItem> items = MenuBarLayoutGroupRows::itemsToGroup(*first_, *second_, liveItems_);
    if (!dependencies_.groups.createGroup(std::nullopt, items)) return;
    first_.reset();
    second_.reset();
    // Grouping may leave the list of choices as it was, and follow() would then keep the old
    // pickers, so they are rebuilt here to show the cleared selections.
    showPickers();
}

}  // namespace vell
