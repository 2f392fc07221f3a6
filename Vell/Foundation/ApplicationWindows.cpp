/*
 * Finds a top-level Qt widget by comparing object names exactly.
 */
#include "Vell/Foundation/ApplicationWindows.h"

#include "Platform/Concurrency/MainActor.h"

#include <QApplication>

#include <algorithm>

namespace vell {

QWidget* windowWithIdentifier(std::string_view identifier) {
    requireMainActor();
    // Widgets have an empty object name until one is set, so an empty identifier would match an
    // arbitrary unnamed window.
    if (identifier.empty()) return nullptr;
    const QString wanted = QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size()));
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const QWidget* window) {
        return window->objectName() == wanted;
    });
    return found == windows.end() ? nullptr : *found;
}

}  // namespace vell
