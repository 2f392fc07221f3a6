/*
 * Couples a text field and two arrow buttons to one stored whole number. Typed text passes through
 * parse() and, if accepted, into the setting; the arrows take the setting's value through
 * stepped() and store the result. The setting is the meeting point: its observer writes changes
 * into the field, so neither input has to update the other.
 */
#include "Vell/UI/Settings/SettingsNumberField.h"

#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vell {

namespace {

QToolButton* makeStepButton(Qt::ArrowType arrow, const QString& accessibleLabel, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFixedSize(14, 10);
    button->setAccessibleName(accessibleLabel);
    return button;
}

}  // namespace

SettingsNumberField::SettingsNumberField(StoredSetting<std::int64_t>& setting, std::int64_t upper,
                                         const QString& accessibleLabel, QWidget* parent)
    : QWidget(parent), setting_(setting), upper_(upper), field_(new QLineEdit(this)) {
    field_->setAccessibleName(accessibleLabel);
    field_->setFixedWidth(kFieldWidth);
    field_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    field_->setFont(sharedFonts::monospaced(field_->font().pointSizeF()));
    auto* stepper = new QWidget(this);
    auto* arrows = new QVBoxLayout(stepper);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    increment_ = makeStepButton(Qt::UpArrow, accessibleLabel, stepper);
    decrement_ = makeStepButton(Qt::DownArrow, accessibleLabel, stepper);
    arrows->addWidget(increment_);
    arrows->addWidget(decrement_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    layout->addWidget(field_);
    layout->addWidget(stepper, 0, Qt::AlignVCenter);
    connect(field_, &QLineEdit::editingFinished, this, [this] { commit(); });
    // A step starts from the stored value, not from text still being typed in the field.
    connect(increment_, &QToolButton::clicked, this,
            [this] { setting_.set(stepped(setting_.get(), 1, upper_)); });
    connect(decrement_, &QToolButton::clicked, this,
            [this] { setting_.set(stepped(setting_.get(), -1, upper_)); });
    followsSetting_ = setting_.observable().observe([this](std::int64_t value) { show(value); });
    show(setting_.get());
}

std::optional<std::int64_t> SettingsNumberField::parse(const QString& text, std::int64_t upper) {
    // Only digits with outer spaces pass, so "-3", "1.5" and "1,000" are refused before
    // conversion. A number too large for 64 bits then clears `ok`, and 0 fails the lower bound.
    static const QRegularExpression wholeNumber(QStringLiteral("^\\s*[0-9]+\\s*$"));
    if (!wholeNumber.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 1 || value > upper) return std::nullopt;
    return value;
}

// With `upper` 10, a step up from 10 stays at 10, and a step down from a stored 50 gives 49, cut
// to 10. `upper` must be at least 1, since std::clamp needs its bounds in order.
std::int64_t SettingsNumberField::stepped(std::int64_t value, int delta, std::int64_t upper) {
    return std::clamp<std::int64_t>(value + delta, 1, upper);
}

void SettingsNumberField::commit() {
    if (const auto value = parse(field_->text(), upper_)) setting_.set(*value);
    // Runs for accepted text too, so "007" is stored as 7 and also reads 7.
    show(setting_.get());
}

void SettingsNumberField::show(std::int64_t value) { field_->setText(QString::number(value)); }

}  // namespace vell
