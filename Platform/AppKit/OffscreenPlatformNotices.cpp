/*
 * Filters one known warning out of Qt's messages: the installed handler compares type, category
 * and exact text, and passes everything else to the handler it displaced.
 */
#include "Platform/AppKit/OffscreenPlatformNotices.h"

#include <QString>
#include <QtGlobal>

#include <cstring>

namespace vell {

namespace {

constexpr char kSizeHintsNotice[] = "This plugin does not support propagateSizeHints()";

QtMessageHandler nextHandler = nullptr;

// Qt's platform windows say it with a plain warning, in no category of their own.
bool isSizeHintsNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // A missing category counts as none, and testing it first keeps strcmp from a null pointer.
    const bool uncategorised = !context.category || std::strcmp(context.category, "default") == 0;
    return type == QtWarningMsg && uncategorised && message == QLatin1String(kSizeHintsNotice);
}

void dropOffscreenPlatformNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isSizeHintsNotice(type, context, message)) return;
    nextHandler(type, context, message);
}

}  // namespace

void quietOffscreenPlatformNotices() {
    const QtMessageHandler previous = qInstallMessageHandler(dropOffscreenPlatformNotices);
    // On a second call the previous handler is this one; storing it would make it call itself
    // without end.
    if (previous != dropOffscreenPlatformNotices) nextHandler = previous;
}

}  // namespace vell
