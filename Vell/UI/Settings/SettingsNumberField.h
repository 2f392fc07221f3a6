#pragma once

#include "Platform/Concurrency/Subscription.h"
#include "Vell/Settings/StoredSetting.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLineEdit;
class QToolButton;

namespace vell {

// A whole-number setting between 1 and an upper bound: a text field 52 points wide, its digits aligned trailing,
// beside a small stepper. A text the field takes is stored when editing ends (Return, or focus leaving); any
// other text leaves the stored value and is replaced by it. The stepper moves the value by one, never past the
// bounds. Both show the stored value as it changes. The option must outlive the field. Main thread only.
class SettingsNumberField : public QWidget {
public:
    static constexpr int kFieldWidth = 52;

    SettingsNumberField(StoredSetting<std::int64_t>& setting, std::int64_t upper, const QString& accessibleLabel,
                        QWidget* parent = nullptr);

    // The value `text` writes as a plain whole number (no grouping, no fraction) within 1…upper; none otherwise.
    static std::optional<std::int64_t> parse(const QString& text, std::int64_t upper);
    // `value` moved by `delta`, kept within 1…upper.
    static std::int64_t stepped(std::int64_t value, int delta, std::int64_t upper);

    QLineEdit* field() const { return field_; }
    QToolButton* increment() const { return increment_; }
    QToolButton* decrement() const { return decrement_; }

private:
    void commit();
    void show(std::int64_t value);

    StoredSetting<std::int64_t>& setting_;
    const std::int64_t upper_;
    QLineEdit* field_;
    QToolButton* increment_;
    QToolButton* decrement_;
    Subscription followsSetting_;
};

}  // namespace vell
