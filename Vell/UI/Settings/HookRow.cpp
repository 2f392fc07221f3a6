/*
 * Edits one optional hook script through a binding and keeps no copy of it. An edit reads the
 * current hook, derives a changed one with a small helper such as withTimeout or chosenHook, and
 * hands it to assign, which writes the binding and then calls refresh. refresh goes the other way
 * and loads the controls and the warning from the binding; it also runs at the end of construction
 * and whenever the row is shown or resized. The controls report only a person's actions, so
 * loading them writes nothing back.
 */
#include "Vell/UI/Settings/HookRow.h"

#include "Platform/AppKit/OpenPanel.h"
#include "Vell/Automation/AppleScriptFiles.h"
#include "Vell/UI/Kit/AppearanceSymbol.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsGlassButtonStyle.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSizePolicy>
#include <QToolButton>
#include <QVBoxLayout>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace vell {

namespace fs = std::filesystem;

namespace {

// The clear button's symbol, in points.
constexpr int kClearSymbolSide = 16;
constexpr int kTimeoutFieldWidth = 56;

// The space stands outside the translated text, and parseTimeout trims it off, so a person may
// type the number with or without it.
QString timeoutSuffix() { return " " + localizedText("s"); }

QLabel* symbolLabel(std::string_view symbol, const QColor& colour, int side) {
    auto* label = new QLabel;
    showSymbol(*label, std::string(symbol), side, colour);
    return label;
}

QWidget* indentSpacer(int width) {
    auto* spacer = new QWidget;
    spacer->setFixedWidth(width);
    return spacer;
}

QToolButton* makeStepButton(Qt::ArrowType arrow, const QString& accessibleName) {
    auto* button = new QToolButton;
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFixedSize(14, 10);
    button->setAccessibleName(accessibleName);
    return button;
}

}  // namespace

// The three lines come first because setLabelWidth and refresh use the widgets they create.
HookRow::HookRow(const QString& label, ViewBinding<std::optional<HookScript>> hook, int labelWidth, QWidget* parent)
    : QWidget(parent), hook_(std::move(hook)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    layout->addWidget(makeFirstLine(label));
    layout->addWidget(makeOptionsLine());
    layout->addWidget(makeWarningLine());
    setLabelWidth(labelWidth);
    refresh();
}

QWidget* HookRow::makeFirstLine(const QString& label) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kControlSpacing);
    label_ = new QLabel(label);
    // Minimum makes the text's own width the least the label takes, so a narrow row shortens the
    // path and not the label.
    label_->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    layout->addWidget(label_);
    path_ = new QLabel;
    path_->setObjectName("hookPath");
    path_->setFont(sharedFonts::monospaced(sharedFonts::smallText().pointSizeF()));
    // Keeps Qt from reading a path that contains something like "<b>" as rich text.
    path_->setTextFormat(Qt::PlainText);
    // The path gives way to the buttons; it is cut in the middle to the width left (refresh).
    path_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(path_, 1);
    choose_ = new QPushButton(localizedText("Choose Script…"));
    choose_->setObjectName("chooseScriptButton");
    SettingsGlassButtonStyle::apply(*choose_);
    connect(choose_, &QPushButton::clicked, this, [this] { chooseScript(); });
    layout->addWidget(choose_);
    clear_ = new QToolButton;
    clear_->setObjectName("clearHookButton");
    clear_->setAutoRaise(true);
    showButtonSymbol(*clear_, "minus.circle.fill", labelColors::destructive, kClearSymbolSide);
    clear_->setToolTip(localizedText("Clear hook"));
    clear_->setAccessibleName(localizedText("Clear hook"));
    // Kept in the layout while hidden, so that "Choose Script…" does not move when a hook comes or goes.
    QSizePolicy keepsPlace = clear_->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    clear_->setSizePolicy(keepsPlace);
    connect(clear_, &QToolButton::clicked, this, [this] { assign(std::nullopt); });
    layout->addWidget(clear_);
    return line;
}

QWidget* HookRow::makeOptionsLine() {
    options_ = new QWidget;
    auto* layout = new QHBoxLayout(options_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kWideSpacing);
    optionsIndent_ = indentSpacer(0);
    layout->addWidget(optionsIndent_);
    enabled_ = new QCheckBox(localizedText("Enabled"));
    enabled_->setObjectName("hookEnabledToggle");
    // clicked, unlike toggled, is not emitted by setChecked, so refresh can load the box without
    // causing a write.
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { assign(withEnabled(hook_.get(), on)); });
    layout->addWidget(enabled_);
    auto* timeout = new QWidget;
    auto* timeoutLayout = new QHBoxLayout(timeout);
    timeoutLayout->setContentsMargins(0, 0, 0, 0);
    timeoutLayout->setSpacing(zelMetrics::kTightSpacing);
    auto* title = new QLabel(localizedText("Timeout"));
    title->setFont(sharedFonts::caption());
    timeoutLayout->addWidget(title);
    timeout_ = new QLineEdit;
    timeout_->setObjectName("hookTimeoutField");
    timeout_->setFont(sharedFonts::caption());
    timeout_->setFixedWidth(kTimeoutFieldWidth);
    timeout_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    timeout_->setAccessibleName(localizedText("Timeout"));
    // Typing alone stores nothing; the text is taken on Return or when the field loses focus.
    connect(timeout_, &QLineEdit::editingFinished, this, [this] { commitTimeout(); });
    timeoutLayout->addWidget(timeout_);
    auto* stepper = new QWidget;
    auto* arrows = new QVBoxLayout(stepper);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    increment_ = makeStepButton(Qt::UpArrow, localizedText("Timeout"));
    decrement_ = makeStepButton(Qt::DownArrow, localizedText("Timeout"));
    connect(increment_, &QToolButton::clicked, this, [this] { step(1); });
    connect(decrement_, &QToolButton::clicked, this, [this] { step(-1); });
    arrows->addWidget(increment_);
    arrows->addWidget(decrement_);
    timeoutLayout->addWidget(stepper);
    layout->addWidget(timeout);
    layout->addStretch(1);
    return options_;
}

QWidget* HookRow::makeWarningLine() {
    warningLine_ = new QWidget;
    auto* layout = new QHBoxLayout(warningLine_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    warningIndent_ = indentSpacer(0);
    layout->addWidget(warningIndent_);
    layout->addWidget(symbolLabel("exclamationmark.triangle.fill", labelColors::warningText,
                                  QFontMetrics(sharedFonts::caption()).height()));
    warning_ = new QLabel;
    warning_->setObjectName("hookWarning");
    warning_->setFont(sharedFonts::smallText());
    setLabelColour(*warning_, labelColors::warningText);
    layout->addWidget(warning_, 1);
    return warningLine_;
}

// Lets the owner of several rows find the widest label and give that width to each through
// setLabelWidth.
int HookRow::naturalLabelWidth() const { return label_->sizeHint().width(); }

// The indents follow the label so that the lower lines start beyond its column: 120 makes the
// label at least 120 wide and both indents exactly 120.
void HookRow::setLabelWidth(int width) {
    label_->setMinimumWidth(width);
    optionsIndent_->setFixedWidth(width);
    warningIndent_->setFixedWidth(width);
}

// Tells three states apart: no hook hides the options and greys the placeholder; a hook with an
// empty path shows the same placeholder in the primary colour, with the options visible; a hook
// with a path shows that path.
void HookRow::refresh() {
    const std::optional<HookScript> hook = hook_.get();
    const bool hasPath = hook && !hook->path.empty();
    const QString shown = hasPath ? QString::fromStdString(hook->path) : localizedText("(no script selected)");
    // The text is cut for the present width only, which is why resizeEvent calls refresh again.
    // The lower bound of 1 covers a label that has no width yet.
    path_->setText(path_->fontMetrics().elidedText(shown, Qt::ElideMiddle, std::max(path_->width(), 1)));
    setLabelColour(*path_, hook ? labelColors::primary : labelColors::secondary);
    // Invisible, unclickable and unseen by accessibility without a hook, yet keeping its place.
    clear_->setVisible(hook.has_value());
    options_->setVisible(hook.has_value());
    // Without a hook the controls keep their last values, unseen because the options line is
    // hidden.
    if (hook) {
        enabled_->setChecked(hook->isEnabled);
        timeout_->setText(timeoutText(hook->timeoutSeconds));
    }
    const std::optional<std::string> message = statusMessage(hook);
    warningLine_->setVisible(message.has_value());
    warning_->setText(message ? QString::fromStdString(*message) : QString());
}

// Looks at the file again on each showing, so a script deleted or made executable while the row
// was hidden gets the right warning.
void HookRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void HookRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    refresh();
}

void HookRow::assign(std::optional<HookScript> hook) {
    // Through a guard: a per-profile write rebuilds the section, and with it this row, once the event is done.
    QPointer<HookRow> row(this);
    // Written before refreshing, since refresh reads the binding back and so shows what it now
    // holds.
    hook_.set(std::move(hook));
    if (row) refresh();
}

// Text that is no number is dropped, and refresh puts the stored timeout back in the field. A
// number outside the limits is accepted but clamped by withTimeout, and the field then shows the
// clamped value.
void HookRow::commitTimeout() {
    if (const auto seconds = parseTimeout(timeout_->text()); seconds && hook_.get()) {
        assign(withTimeout(hook_.get(), *seconds));
    } else {
        refresh();
    }
}

void HookRow::step(int delta) {
    const std::optional<HookScript> hook = hook_.get();
    if (hook) assign(withTimeout(hook, hook->timeoutSeconds + delta));
}

void HookRow::chooseScript() {
    OpenPanel panel;
    // "public.item" is the general type for files, so scripts of other types can be chosen too;
    // statusMessage then warns about one that is not executable.
    panel.allowedContentTypes = {"public.shell-script", "com.apple.applescript.script", "public.unix-executable",
                                 "public.item"};
    panel.directoryURL = panelDirectory(hook_.get());
    // The row may be gone by the time the person answers, so the callback holds a guarded pointer
    // instead of this.
    panel.beginSheetModal(*window(), [row = QPointer<HookRow>(this)](const OpenPanelResult& result) {
        if (row) row->finishChoosing(result);
    });
}

// Cancelling leaves the hook as it was. Of several files only the first is used.
void HookRow::finishChoosing(const OpenPanelResult& result) {
    if (result.response != kModalResponseOK || result.urls.empty()) return;
    assign(chosenHook(hook_.get(), result.urls.front()));
}

// The order matters: a missing file is reported before its permissions are tested, and AppleScript
// files leave before the executable test, as they need no execute bit. A shell script with mode
// 644 gets the chmod message, and an empty path counts as a missing file.
std::optional<std::string> HookRow::statusMessage(const std::optional<HookScript>& hook) {
    if (!hook) return std::nullopt;
    std::error_code unreadable;
    // The error_code overload keeps a file system error, such as a folder that may not be
    // searched, from throwing; the file then counts as missing.
    if (!fs::exists(hook->path, unreadable)) return localizedText("File does not exist.").toStdString();
    if (isAppleScriptFile(hook->path)) return std::nullopt;
    if (::access(hook->path.c_str(), X_OK) == 0) return std::nullopt;
    return localizedText("Not executable. Run \"chmod +x\" on the file.").toStdString();
}

// Changes a copy and passes on an absent hook as absent, so the checkbox cannot create one.
std::optional<HookScript> HookRow::withEnabled(std::optional<HookScript> hook, bool isEnabled) {
    if (hook) hook->isEnabled = isEnabled;
    return hook;
}

std::optional<HookScript> HookRow::withTimeout(std::optional<HookScript> hook, double seconds) {
    // Both typed and stepped values are limited here. A NaN would pass through clamp unchanged,
    // which is why parseTimeout refuses it.
    if (hook) hook->timeoutSeconds = std::clamp(seconds, kMinimumTimeoutSeconds, kMaximumTimeoutSeconds);
    return hook;
}

// Only the path is replaced: a disabled hook with a timeout of 20 stays disabled at 20 with the
// new file. A first choice starts enabled with the default timeout.
HookScript HookRow::chosenHook(const std::optional<HookScript>& current, const fs::path& file) {
    if (!current) return {file.string(), kDefaultTimeoutSeconds, true};
    return {file.string(), current->timeoutSeconds, current->isEnabled};
}

// Opens the panel beside the current script: "/a/b/run.sh" gives "/a/b". With no path, no folder
// is set.
std::optional<fs::path> HookRow::panelDirectory(const std::optional<HookScript>& hook) {
    if (!hook || hook->path.empty()) return std::nullopt;
    return fs::path(hook->path).parent_path();
}

// Shows whole seconds in the person's locale, so 12.6 becomes "13 s" in English; the stored value
// keeps its fraction.
QString HookRow::timeoutText(double seconds) {
    return QLocale().toString(std::round(seconds), 'f', 0) + timeoutSuffix();
}

// Reads what timeoutText writes, in the same locale. With the suffix "s", " 12 s " is trimmed to
// "12 s", loses the "s" and the space before it, and gives 12. Empty text is no number and gives
// nullopt.
std::optional<double> HookRow::parseTimeout(const QString& text) {
    QString number = text.trimmed();
    if (number.endsWith(timeoutSuffix().trimmed())) number.chop(timeoutSuffix().trimmed().size());
    bool isNumber = false;
    const double seconds = QLocale().toDouble(number.trimmed(), &isNumber);
    // A successful conversion may still give infinity or NaN, as from "inf" or "nan", and neither
    // can serve as a timeout.
    if (!isNumber || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
}

}  // namespace vell
