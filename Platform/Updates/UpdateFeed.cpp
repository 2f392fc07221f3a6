/*
 * Turns the text of an RSS feed into UpdateItems in one forward pass of a pull parser.
 * parseUpdateFeed walks down to the items, readItem gathers one of them and readElement takes in
 * each of its children. Every level must leave the reader at the end of the element it was given,
 * read or skipped whole, or the loop above would lose its place. A parse error ends the loops and
 * is thrown after them, so a broken feed gives no items at all.
 */
#include "Platform/Updates/UpdateFeed.h"

#include <QXmlStreamReader>

#include <optional>

namespace vell {

namespace {

constexpr char kFrameworkNamespace[] = "http://www.andymatuschak.org/xml-namespaces/sparkle";

std::optional<std::string> nonEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

// Takes the framework's element the reader stands on into the item; other elements are skipped.
void readElement(QXmlStreamReader& reader, UpdateItem& item) {
    // Matched before the namespace test because the enclosure is plain RSS; only its attributes
    // carry the framework's namespace.
    if (reader.name() == u"enclosure") {
        const QXmlStreamAttributes attributes = reader.attributes();
        if (auto version = nonEmpty(attributes.value(kFrameworkNamespace, "version").toString())) {
            item.version = *version;
        }
        if (auto shown = nonEmpty(attributes.value(kFrameworkNamespace, "shortVersionString").toString())) {
            item.displayVersion = *shown;
        }
        reader.skipCurrentElement();
        return;
    }
    if (reader.namespaceUri() != QLatin1String(kFrameworkNamespace)) {
        reader.skipCurrentElement();
        return;
    }
    // The name is copied first, since reading the text moves the reader on to the end tag.
    const auto name = reader.name().toString();
    const auto text = nonEmpty(reader.readElementText(QXmlStreamReader::IncludeChildElements));
    if (name == "version" && text) item.version = *text;
    if (name == "shortVersionString" && text) item.displayVersion = *text;
    // Unlike the versions above, a blank element here clears the field: a blank channel means the
    // default one.
    if (name == "channel") item.channel = text;
    if (name == "minimumSystemVersion") item.minimumSystemVersion = text;
    if (name == "releaseNotesLink") item.releaseNotesLink = text;
}

UpdateItem readItem(QXmlStreamReader& reader) {
    UpdateItem item;
    while (reader.readNextStartElement()) readElement(reader, item);
    // Waits until all children are read, as they may come in any order.
    if (item.displayVersion.empty()) item.displayVersion = item.version;
    return item;
}

}  // namespace

std::vector<UpdateItem> parseUpdateFeed(std::string_view document) {
    QXmlStreamReader reader(QByteArray(document.data(), static_cast<qsizetype>(document.size())));
    std::vector<UpdateItem> items;
    if (!reader.readNextStartElement() || reader.name() != u"rss") {
        if (!reader.hasError()) throw UpdateFeedError("The update feed is not an RSS document.");
    }
    while (!reader.hasError() && reader.readNextStartElement()) {
        if (reader.name() != u"channel") {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            if (reader.name() != u"item") {
                reader.skipCurrentElement();
                continue;
            }
            UpdateItem item = readItem(reader);
            if (!item.version.empty()) items.push_back(std::move(item));
        }
    }
    while (!reader.hasError() && !reader.atEnd()) reader.readNext();
    // The document has been read to its end by now, so an error after the last item rejects the
    // feed too.
    if (reader.hasError()) {
        throw UpdateFeedError("The update feed cannot be read: " + reader.errorString().toStdString() + " (line " +
                              std::to_string(reader.lineNumber()) + ").");
    }
    return items;
}

}  // namespace vell
