#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace vell {

// What a settings warning pill says and offers: a symbol, a message with an optional title above it, the notice's
// colour, and an optional button leading to the remedy, shown only with both its title and its action. Plain data
// with the pill's rules; needs no display.
struct SettingsWarningNotice {
    // How the message is set: the callout style at medium weight in the primary colour when it stands alone,
    // the smaller caption in the secondary colour under a title.
    enum class MessageStyle { standalone, underTitle };

    std::optional<QString> title;
    QString message;
    // The system symbol at the leading edge.
    std::string systemImage;
    // The symbol's, glass tint's, border's, shadow's and button's colour.
    QColor tint;
    std::optional<QString> actionTitle;
    // Run on the main thread when the button is pressed.
    std::function<void()> action;

    bool showsButton() const { return actionTitle.has_value() && static_cast<bool>(action); }
    MessageStyle messageStyle() const { return title ? MessageStyle::underTitle : MessageStyle::standalone; }
    // Accessibility reads a notice without an action as one element; with one, its texts and button apart, so
    // that the button can be reached on its own.
    bool isReadAsOneElement() const { return !action; }
};

}  // namespace vell
