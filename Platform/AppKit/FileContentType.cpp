/*
 * Builds one dialog filter entry out of several content types: filterPart gives each type's title
 * and patterns, and these are joined so that all the kinds show together.
 */
#include "Platform/AppKit/FileContentType.h"

#include <QFileDialog>
#include <QImageReader>

namespace vell {

namespace {

// The filter's title and patterns for one type; no patterns for a type it does not know.
std::pair<QString, QStringList> filterPart(const std::string& type) {
    if (type == kPlainTextContentType) return {QFileDialog::tr("Plain Text"), {"*.txt"}};
    if (type == kJSONContentType) return {QFileDialog::tr("JSON"), {"*.json"}};
    if (type != kImageContentType) return {};
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) patterns << "*." + QString::fromLatin1(format);
    return {QFileDialog::tr("Images"), patterns};
}

}  // namespace

QString fileDialogNameFilter(const std::vector<std::string>& contentTypes) {
    QStringList titles;
    QStringList patterns;
    for (const std::string& type : contentTypes) {
        auto [title, typePatterns] = filterPart(type);
        // A type without patterns is left out, title included, and the others still count.
        if (typePatterns.isEmpty()) continue;
        titles << title;
        patterns << typePatterns;
    }
    if (patterns.isEmpty()) return {};
    // Plain text and JSON, untranslated, give "Plain Text, JSON (*.txt *.json)".
    return titles.join(", ") + " (" + patterns.join(' ') + ")";
}

}  // namespace vell
