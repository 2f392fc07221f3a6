#include "Platform/AppKit/OffscreenScreens.h"

#include "Platform/Screens/ScreenCoordinates.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtGlobal>
#include <qpa/qplatformnativeinterface.h>

#include <sys/mman.h>
#include <unistd.h>

#include <string>

namespace vell {

namespace {

constexpr char kPlatformVariable[] = "QT_QPA_PLATFORM";
constexpr char kOffscreen[] = "offscreen";
// Qt's own points: every size the window server gives is in points already, and a font's point is one of them,
// as on a Mac (72 to the inch), so that text set in the system's point sizes takes the room it takes there.
constexpr int kBaseDpi = 72;

QJsonObject screenEntry(const Screen& screen, const QString& name, double primaryHeight) {
    const Rect bounds = appKitToWindowServer(screen.frame, primaryHeight);
    return {{"name", name},
            {"x", bounds.minX()},
            {"y", bounds.minY()},
            {"width", bounds.width()},
            {"height", bounds.height()},
            {"logicalDpi", kBaseDpi},
            {"logicalBaseDpi", kBaseDpi},
            {"dpr", 1}};
}

bool isPlainOffscreenOrUnset() {
    const QByteArray platform = qgetenv(kPlatformVariable);
    return platform.isEmpty() || platform == kOffscreen;
}

QJsonObject configurationOf(const std::vector<Screen>& screens) {
    QJsonArray entries;
    QSet<QString> names;
    const double primaryHeight = screens.empty() ? 0 : screens.front().frame.height();
    for (const Screen& screen : screens) {
        QString name = QString::fromStdString(screen.localizedName);
        if (names.contains(name)) name += QString(" %1").arg(screen.displayID);
        names.insert(name);
        entries.append(screenEntry(screen, name, primaryHeight));
    }
    return {{"windowFrameMargins", false}, {"screens", entries}};
}

// The offscreen platform's own way to change its screens while it runs, as its native interface offers it.
using SetConfiguration = void (*)(const QJsonObject& configuration, QPlatformNativeInterface* platform);

}  // namespace

std::string offscreenConfiguration(const std::vector<Screen>& screens) {
    return QJsonDocument(configurationOf(screens)).toJson(QJsonDocument::Compact).toStdString();
}

void placeOffscreenScreens(const std::vector<Screen>& screens) {
    if (screens.empty() || QGuiApplication::platformName() != kOffscreen) return;
    QPlatformNativeInterface* platform = QGuiApplication::platformNativeInterface();
    void* resource = platform ? platform->nativeResourceForIntegration("setConfiguration") : nullptr;
    if (!resource) return;
    reinterpret_cast<SetConfiguration>(resource)(configurationOf(screens), platform);
}

// The configuration lives in an anonymous memory file, which leaves nothing behind.
OffscreenScreens::OffscreenScreens(const std::vector<Screen>& screens)
    : hadPlatform_(!qEnvironmentVariableIsEmpty(kPlatformVariable)), previousPlatform_(qgetenv(kPlatformVariable)) {
    if (!isPlainOffscreenOrUnset()) return;
    qputenv(kPlatformVariable, kOffscreen);
    if (screens.empty()) return;
    descriptor_ = ::memfd_create("vell-offscreen-screens", MFD_CLOEXEC);
    if (descriptor_ < 0) return;
    const std::string text = offscreenConfiguration(screens);
    if (::write(descriptor_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
    const std::string platform = std::string(kOffscreen) + ":configfile=/proc/self/fd/" + std::to_string(descriptor_);
    qputenv(kPlatformVariable, QByteArray::fromStdString(platform));
}

// Processes the application starts find the platform they would have found: the file is this process's own.
OffscreenScreens::~OffscreenScreens() {
    if (descriptor_ >= 0) ::close(descriptor_);
    if (hadPlatform_) {
        qputenv(kPlatformVariable, previousPlatform_);
    } else {
        qunsetenv(kPlatformVariable);
    }
}

}  // namespace vell
