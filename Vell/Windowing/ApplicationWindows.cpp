/*
 * Finds the application's top-level windows by Qt object name and reports a window's outer frame.
 * The visible lookup filters the result of the plain one, and so also needs the main actor.
 */
#include "Vell/Windowing/ApplicationWindows.h"

#include "Platform/Concurrency/MainActor.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace vell {

QWidget* windowWithIdentifier(std::string_view identifier) {
    requireMainActor();
    // Widgets have an empty object name until one is set, so an empty identifier would otherwise
    // match an unnamed window.
    if (identifier.empty()) return nullptr;
    const QString wanted = QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size()));
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const QWidget* window) {
        return window->objectName() == wanted;
    });
    return found == windows.end() ? nullptr : *found;
}

Rect globalFrame(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    return makeRect(frame.x(), frame.y(), frame.width(), frame.height());
}

QWidget* visibleWindowWithIdentifier(std::string_view identifier) {
    QWidget* window = windowWithIdentifier(identifier);
    return window && window->isVisible() ? window : nullptr;
}

}  // namespace vell
