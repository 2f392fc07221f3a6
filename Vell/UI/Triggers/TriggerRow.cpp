/*
 * Builds and refreshes one trigger's row: a header made once in the constructor, and a body that
 * exists only while the row is open. Each update stores the new actions, refreshes the header in
 * place and rebuilds the body only when the key made from what it displays has changed. The
 * header's buttons and switch look up actions_ when used and so follow the latest update, while
 * the body's controls keep a copy of the binding from when they were built. The keyboard focus is
 * carried from an old body to its successor by object names.
 */
#include "Vell/UI/Triggers/TriggerRow.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/Foundation/MemberBinding.h"
#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsDivider.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/SymbolButton.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Kit/ZelPicker.h"
#include "Vell/UI/Kit/ZelSection.h"
#include "Vell/UI/Triggers/CommitTextField.h"
#include "Vell/UI/Triggers/TriggerConditionsSection.h"
#include "Vell/UI/Triggers/TriggerRowDragging.h"
#include "Vell/UI/Triggers/TriggerStatusTexts.h"
#include "Vell/UI/Triggers/TriggerTargetChoices.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vell {

namespace {

constexpr int kCollapsedMargin = 6;
constexpr int kExpandedMargin = 8;
constexpr int kStatusDotSide = 7;
constexpr int kPriorityMinimumWidth = 14;
constexpr int kCollapseButtonWidth = 14;

QCheckBox* makeRowSwitch(const QString& title, bool isOn, std::function<void(bool)> write) {
    auto* toggle = new QCheckBox(title);
    toggle->setChecked(isOn);
    // Connected after the state is set, so building a switch writes nothing back. A later
    // setChecked from code does emit toggled, which is why showHeader blocks the signal.
    QObject::connect(toggle, &QCheckBox::toggled, toggle, std::move(write));
    return toggle;
}

// In the colour's value for the row's appearance, drawn again at each switch of it.
void paintStatusDot(QLabel& dot, const QColor& colour) {
    followWindowAppearance(dot, "statusDot", [&dot, colour](bool dark) {
        // Asked for at twice the side, 14, and marked as two pixels per point, so that it shows at
        // 7 in the label and stays sharp on a dense display.
        QImage disc = systemSymbolImage("circle.fill", kStatusDotSide * 2, labelColors::inAppearance(colour, dark));
        disc.setDevicePixelRatio(2);
        dot.setPixmap(QPixmap::fromImage(disc));
    });
}

ZelPicker* makeSectionPicker(const char* label, ViewBinding<MenuBarSectionName> section) {
    std::vector<ZelPickerOption<MenuBarSectionName>> entries;
    for (const MenuBarSectionName name : kAllMenuBarSectionNames) {
        entries.push_back({std::string(title(name)) + " Bar", {}, name});
    }
    return ZelPicker::make<MenuBarSectionName>(localizedText(label), std::move(section), std::move(entries));
}

// The names from `body` down to the part holding the keyboard focus, so that its twin in a new body can take it
// over: parts of one name, such as the controls of two conditions, are told apart by their named holders.
QStringList focusedPart(const QWidget& body) {
    // Focus that is nowhere or outside this body gives an empty path, with which focusPart does
    // nothing.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || !body.isAncestorOf(focused)) return {};
    // A picker is found by its own name, not by its button's.
    for (QWidget* holder = focused; holder != &body; holder = holder->parentWidget()) {
        if (dynamic_cast<ZelPicker*>(holder)) {
            focused = holder;
            break;
        }
    }
    // Walking upwards and prepending puts the outermost name first; holders without a name are
    // skipped. For the upper delay arrow the path is triggerOptions, triggerCustomDelay,
    // customDelayUp, as the stepper around the arrows has no name.
    QStringList path;
    for (QWidget* part = focused; part != &body; part = part->parentWidget()) {
        if (!part->objectName().isEmpty()) path.prepend(part->objectName());
    }
    return path;
}

void focusPart(QWidget& body, const QStringList& path) {
    QWidget* part = &body;
    for (const QString& name : path) {
        // findChild searches at any depth, so the unnamed holders left out of the path do no harm.
        // A name the new body lacks, such as that of a control no longer offered, ends the search
        // and the focus is not set.
        part = part->findChild<QWidget*>(name);
        if (!part) return;
    }
    if (auto* picker = dynamic_cast<ZelPicker*>(part)) part = picker->button();
    if (part != &body) part->setFocus(Qt::OtherFocusReason);
}

QHBoxLayout* makeLine(QWidget* parent, int spacing) {
    auto* layout = new QHBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

TriggerRow::TriggerRow(const UUID& id, TriggerRowActions actions, TriggerFieldFocus& focus, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    setObjectName("triggerRow");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(zelMetrics::kTightSpacing);
    auto* card = new ZelSection(true);
    auto* content = new QWidget;
    content_ = new QVBoxLayout(content);
    content_->setSpacing(zelMetrics::kGroupSpacing);
    // Filled in by makeHeader, which must therefore run before TriggerRowDragging is made from it
    // below. No body is built here: the first update decides whether there is one and sets the
    // margins.
    QWidget* leadingBlock = nullptr;
    content_->addWidget(makeHeader(id, focus, leadingBlock));
    card->addRow(content);
    outer->addWidget(card);
    dragging_ = std::make_unique<TriggerRowDragging>(*this, *outer, *card, *leadingBlock);
}

TriggerRow::~TriggerRow() = default;

// Builds the widgets whose contents showHeader fills at each update. The grip, the priority number
// and the move buttons sit in a holder of their own, handed back through leadingBlock for the
// constructor to pass on to TriggerRowDragging.
QWidget* TriggerRow::makeHeader(const UUID& id, TriggerFieldFocus& focus, QWidget*& leadingBlock) {
    auto* header = new QWidget;
    QHBoxLayout* line = makeLine(header, 8);
    leadingBlock = new QWidget;
    leadingBlock->setObjectName("triggerLeadingBlock");
    QHBoxLayout* leading = makeLine(leadingBlock, 4);

    auto* handle = new QLabel;
    showSymbol(*handle, "line.3.horizontal", handle->fontMetrics().height());
    handle->setToolTip(localizedText("Drag to change trigger priority"));
    priority_ = new QLabel;
    priority_->setObjectName("triggerPriority");
    priority_->setFont(sharedFonts::monospacedDigits(sharedFonts::smallText()));
    priority_->setMinimumWidth(kPriorityMinimumWidth);
    priority_->setAlignment(Qt::AlignCenter);
    setLabelColour(*priority_, labelColors::secondary);
    auto* moves = new QWidget;
    auto* movesLayout = new QVBoxLayout(moves);
    movesLayout->setContentsMargins(0, 0, 0, 0);
    movesLayout->setSpacing(0);
    moveUp_ = makeSymbolButton("chevron.up", localizedText("Move trigger up"));
    moveUp_->setObjectName("moveTriggerUp");
    moveDown_ = makeSymbolButton("chevron.down", localizedText("Move trigger down"));
    moveDown_->setObjectName("moveTriggerDown");
    movesLayout->addWidget(moveUp_);
    movesLayout->addWidget(moveDown_);
    // The closure looks up actions_ at each click instead of copying the callback, so a click runs
    // the one from the latest update.
    connect(moveUp_, &QToolButton::clicked, this, [this] { actions_.onMoveUp(); });
    connect(moveDown_, &QToolButton::clicked, this, [this] { actions_.onMoveDown(); });
    leading->addWidget(handle);
    leading->addWidget(priority_);
    leading->addWidget(moves);
    line->addWidget(leadingBlock);

    collapse_ = makeSymbolButton("chevron.down", localizedText("Collapse trigger"));
    collapse_->setObjectName("collapseTrigger");
    collapse_->setFixedWidth(kCollapseButtonWidth + 6);
    connect(collapse_, &QToolButton::clicked, this, [this] { actions_.onToggleCollapsedExpansion(); });
    line->addWidget(collapse_);

    nameField_ = new CommitTextField("Trigger name", std::nullopt,
                                     memberBinding(actions_.trigger, &MenuBarItemTrigger::name), focus,
                                     "name-" + id.string());
    nameField_->setObjectName("triggerName");
    line->addWidget(nameField_, 1);

    // One holder for dot and text, so that the explanation showHeader sets on it appears as the
    // tooltip of both.
    status_ = new QWidget;
    status_->setObjectName("triggerStatus");
    QHBoxLayout* statusLine = makeLine(status_, 4);
    statusDot_ = new QLabel;
    statusDot_->setFixedSize(kStatusDotSide, kStatusDotSide);
    statusText_ = new QLabel;
    statusText_->setFont(sharedFonts::caption());
    setLabelColour(*statusText_, labelColors::secondary);
    statusLine->addWidget(statusDot_);
    statusLine->addWidget(statusText_);
    line->addWidget(status_);

    // On is only a starting value until the first update shows the trigger's own. The switch has
    // no title, hence the accessible name below.
    enabled_ = makeRowSwitch({}, true, [this](bool isOn) {
        memberBinding(actions_.trigger, &MenuBarItemTrigger::isEnabled).set(isOn);
    });
    enabled_->setObjectName("triggerEnabled");
    enabled_->setAccessibleName(localizedText("Enabled"));
    line->addWidget(enabled_);

    delete_ = makeSymbolButton("trash", localizedText("Delete this trigger"), labelColors::destructive);
    delete_->setObjectName("deleteTrigger");
    connect(delete_, &QToolButton::clicked, this, [this] { actions_.onDelete(); });
    line->addWidget(delete_);
    return header;
}

// The order matters: actions_ and conditionSources_ are stored first because a new body is built
// from them, and showBody comes before showNotes because it may replace conditions_ or, for a
// collapsed row, leave it null.
void TriggerRow::update(const TriggerRowState& state, TriggerRowActions actions,
                        const ConditionEditorSources& conditionSources) {
    actions_ = std::move(actions);
    conditionSources_ = conditionSources;
    const std::vector<TriggerItemOption>& itemOptions = conditionSources.options.itemOptions;
    showHeader(state);
    showBody(state, itemOptions);
    dragging_->update(state, actions_.dragProvider, actions_.dropTarget);
    // BodyKey covers only part of the state, so a body that was kept still needs its notes
    // refreshed here.
    if (conditions_) conditions_->showNotes(state, itemOptions);
    const int margin = state.isCollapsed ? kCollapsedMargin : kExpandedMargin;
    content_->setContentsMargins(margin, margin, margin, margin);
}

void TriggerRow::showHeader(const TriggerRowState& state) {
    priority_->setText(QString::number(state.priorityNumber));
    moveUp_->setEnabled(state.canMoveUp);
    moveDown_->setEnabled(state.canMoveDown);
    collapse_->setVisible(state.allowsCollapseToggle);
    const QString collapseHelp = localizedText(state.isCollapsed ? "Expand trigger" : "Collapse trigger");
    collapse_->setToolTip(collapseHelp);
    collapse_->setAccessibleName(collapseHelp);
    showButtonSymbol(*collapse_, state.isCollapsed ? "chevron.right" : "chevron.down");
    nameField_->setPrompt(state.summary);
    nameField_->valueMayHaveChanged();
    paintStatusDot(*statusDot_, statusColour(state.liveStatus));
    statusText_->setText(QString::fromStdString(statusLabel(state.liveStatus)));
    status_->setToolTip(QString::fromStdString(statusExplanation(state.liveStatus)));
    // setChecked emits toggled when the value differs; unblocked, showing a trigger's state would
    // write it back through the binding as if the person had switched it.
    const QSignalBlocker quiet(enabled_);
    enabled_->setChecked(state.trigger.isEnabled);
}

// Replaces the body only when something it displays differs from what it was built for. A
// collapsed row has no key; an open one has a key of the trigger, the options and three feature
// flags. Collapsing, expanding or a change in any of these therefore compares unequal, while a
// repeated update with equal values leaves the widgets and any editing in them alone.
void TriggerRow::showBody(const TriggerRowState& state, const std::vector<TriggerItemOption>& itemOptions) {
    std::optional<BodyKey> key;
    if (!state.isCollapsed) {
        // A copy with name and isEnabled levelled out: renaming the trigger or switching it off
        // yields the same key, so the body stays as it is.
        MenuBarItemTrigger shown = state.trigger;
        // The header shows these.
        shown.name.clear();
        shown.isEnabled = true;
        key = BodyKey{std::move(shown), conditionSources_.options, state.compoundEnabled, state.invertEnabled,
                      state.advancedEnabled};
    }
    if (key == bodyKey_) return;
    bodyKey_ = std::move(key);
    // Read before the old body is hidden, since hiding a widget takes the keyboard focus away from
    // the parts inside it.
    const QStringList focused = body_ ? focusedPart(*body_) : QStringList();
    if (body_) {
        // Its fields see the change first, as fields that stay would, so that only the one being edited writes.
        for (QLineEdit* line : body_->findChildren<QLineEdit*>()) {
            if (auto* field = dynamic_cast<CommitTextField*>(line)) field->valueMayHaveChanged();
        }
        // A choice in the old body may be what asked for the new one: it goes once that choice has returned.
        body_->hide();
        body_->deleteLater();
        // The old body lives on until the event loop deletes it. Both pointers are dropped now so
        // that neither showNotes nor the next rebuild reaches into it.
        body_ = nullptr;
        conditions_ = nullptr;
    }
    if (bodyKey_) {
        body_ = makeBody(state, itemOptions);
        content_->addWidget(body_);
        focusPart(*body_, focused);
    }
}

// Builds the controls for the trigger as it is now. Their closures copy the binding and the
// options instead of capturing the row, so a control writes through the binding it was built with,
// even in an old body still waiting for its deletion.
QWidget* TriggerRow::makeBody(const TriggerRowState& state, const std::vector<TriggerItemOption>& itemOptions) {
    const MenuBarItemTrigger& trigger = state.trigger;
    const ViewBinding<MenuBarItemTrigger> binding = actions_.trigger;
    auto* body = new QWidget;
    body->setObjectName("triggerBody");
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(zelMetrics::kGroupSpacing);
    stack->addWidget(makeSettingsDivider());

    // The chosen identifier is read through the binding, but the entries are fixed here; other
    // options change BodyKey and so bring a new picker.
    auto* item = ZelPicker::make<std::string>(
        localizedText("Menu bar item"),
        {[binding] { return binding.get().itemIdentifier; },
         [binding, itemOptions](std::string identifier) { chooseMainItem(binding, identifier, itemOptions); }},
        mainItemEntries(trigger, itemOptions));
    item->setObjectName("triggerItemPicker");
    stack->addWidget(item);
    conditions_ = new TriggerConditionsSection(state, binding, conditionSources_);
    stack->addWidget(conditions_);

    auto* reveal = makeSectionPicker("Show in", memberBinding(binding, &MenuBarItemTrigger::revealSection));
    reveal->setObjectName("triggerRevealSection");
    stack->addWidget(reveal);
    auto* hide = makeSectionPicker("Otherwise hide in", memberBinding(binding, &MenuBarItemTrigger::hideSection));
    hide->setObjectName("triggerHideSection");
    stack->addWidget(hide);

    // A trigger that is already inverted keeps its switch when the feature is off, so the setting
    // stays visible and can be undone. Undoing it changes the key, and the next body leaves the
    // switch out.
    if (state.invertEnabled || trigger.invert) {
        QCheckBox* invert =
            makeRowSwitch(localizedText("Hide the item while the condition is met (invert)"), trigger.invert,
                          [binding](bool isOn) { memberBinding(binding, &MenuBarItemTrigger::invert).set(isOn); });
        invert->setObjectName("triggerInvert");
        stack->addWidget(invert);
    }
    if (showsOptionsBlock(trigger, state.advancedEnabled)) {
        stack->addWidget(makeOptionsBlock(trigger, state.advancedEnabled, itemOptions));
    }
    return body;
}

QWidget* TriggerRow::makeOptionsBlock(const MenuBarItemTrigger& trigger, bool advancedEnabled,
                                      const std::vector<TriggerItemOption>& itemOptions) {
    const ViewBinding<MenuBarItemTrigger> binding = actions_.trigger;
    auto* block = new QWidget;
    block->setObjectName("triggerOptions");
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(zelMetrics::kControlSpacing);
    stack->addWidget(makeSettingsDivider());
    for (std::size_t position = 0; position < trigger.additionalItems.size(); ++position) {
        stack->addWidget(makeAdditionalItemLine(trigger, position, itemOptions));
    }
    // Without the advanced feature, the lines above still let existing items be changed or
    // removed, but no further one can be added.
    if (advancedEnabled) {
        QToolButton* add = makeSymbolButton("plus", localizedText("Also move another item"));
        add->setObjectName("addAdditionalItem");
        add->setText(localizedText("Also move another item"));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(add, &QToolButton::clicked, add, [binding] { appendAdditionalItem(binding); });
        stack->addWidget(add, 0, Qt::AlignLeft);
    }
    QCheckBox* notify =
        makeRowSwitch(localizedText("Notify when this reveals the item"), trigger.notifyOnReveal,
                      [binding](bool isOn) { memberBinding(binding, &MenuBarItemTrigger::notifyOnReveal).set(isOn); });
    notify->setObjectName("triggerNotifyOnReveal");
    stack->addWidget(notify);
    stack->addWidget(makeCustomDelay(trigger));
    return block;
}

// A line is tied to a position in additionalItems, not to an item. Adding or removing one changes
// the trigger in BodyKey, so the next update of an open row builds new lines with the positions
// counted afresh.
QWidget* TriggerRow::makeAdditionalItemLine(const MenuBarItemTrigger& trigger, std::size_t position,
                                            const std::vector<TriggerItemOption>& itemOptions) {
    const ViewBinding<MenuBarItemTrigger> binding = actions_.trigger;
    auto* line = new QWidget;
    line->setObjectName("additionalItem");
    QHBoxLayout* layout = makeLine(line, 8);
    auto* picker = ZelPicker::make<std::string>(
        localizedText("Also move"),
        {[binding, position] { return additionalItemAt(binding.get(), position).identifier; },
         [binding, position, itemOptions](std::string identifier) {
             chooseAdditionalItem(binding, position, identifier, itemOptions);
         }},
        additionalItemEntries(additionalItemAt(trigger, position), itemOptions));
    picker->setObjectName("additionalItemPicker");
    layout->addWidget(picker, 1);
    QToolButton* remove = makeSymbolButton("minus.circle", localizedText("Remove"), labelColors::destructive);
    remove->setObjectName("removeAdditionalItem");
    connect(remove, &QToolButton::clicked, remove, [binding, position] { removeAdditionalItem(binding, position); });
    layout->addWidget(remove);
    return line;
}

// The seconds and the arrows exist only while settleSecondsOverride holds a value. Switching the
// delay or stepping it changes the trigger, and with it BodyKey, so the label and the arrows'
// enabled state are not refreshed in place but come anew with the next body.
QWidget* TriggerRow::makeCustomDelay(const MenuBarItemTrigger& trigger) {
    const ViewBinding<MenuBarItemTrigger> binding = actions_.trigger;
    auto* delay = new QWidget;
    delay->setObjectName("triggerCustomDelay");
    QHBoxLayout* layout = makeLine(delay, 12);
    QCheckBox* toggle = makeRowSwitch(localizedText("Custom delay"), trigger.settleSecondsOverride.has_value(),
                                      [binding](bool isOn) { setCustomDelay(binding, isOn); });
    toggle->setObjectName("customDelaySwitch");
    layout->addWidget(toggle);
    if (trigger.settleSecondsOverride) {
        auto* seconds = new QLabel(QString::fromStdString(customDelayLabel(*trigger.settleSecondsOverride)));
        seconds->setObjectName("customDelaySeconds");
        seconds->setFont(sharedFonts::monospacedDigits(seconds->font()));
        layout->addWidget(seconds);
        auto* stepper = new QWidget;
        auto* arrows = new QVBoxLayout(stepper);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        QToolButton* up = makeSymbolButton("chevron.up", localizedText("Increment"));
        up->setObjectName("customDelayUp");
        QToolButton* down = makeSymbolButton("chevron.down", localizedText("Decrement"));
        down->setObjectName("customDelayDown");
        // At either bound the arrow leading out of the range is disabled: at kMaximumCustomDelay
        // up is off, at kMinimumCustomDelay down is off.
        up->setEnabled(*trigger.settleSecondsOverride < kMaximumCustomDelay);
        down->setEnabled(*trigger.settleSecondsOverride > kMinimumCustomDelay);
        // A step that changes the delay gets the whole body replaced, this arrow included;
        // focusPart then looks for the arrow of the same name to take over the keyboard focus.
        connect(up, &QToolButton::clicked, up, [binding] { stepCustomDelay(binding, 1); });
        connect(down, &QToolButton::clicked, down, [binding] { stepCustomDelay(binding, -1); });
        arrows->addWidget(up);
        arrows->addWidget(down);
        layout->addWidget(stepper);
    }
    layout->addStretch(1);
    return delay;
}

}  // namespace vell
