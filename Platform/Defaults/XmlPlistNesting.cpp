/*
 * Measures XML nesting in one pass, without building a tree. The scan jumps from one "<" to the
 * next, classifies the markup there, finds its end and resumes past it, so a "<" inside a comment,
 * a CDATA section or a quoted attribute is not taken for a tag. A running depth, compared with the
 * root dictionary's, tells where an entry starts and stops, and an entry that goes too deep is
 * recorded by its offsets. Cutting entries out copies the text around those offsets, so it needs
 * the same text that was scanned.
 */
#include "Platform/Defaults/XmlPlistNesting.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vell::xmlplist {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

enum class TagKind { opening, closing, empty, other };

struct Tag {
    TagKind kind = TagKind::other;
    std::string_view name;
    std::size_t end = 0;  // one past its ">"
};

// The last character of the first `terminator` from `from` on.
std::size_t lastOf(std::string_view xml, std::string_view terminator, std::size_t from) {
    const std::size_t found = xml.find(terminator, from);
    // With "-->" found at 10 this gives 12, the index of its ">".
    return found == kNone ? kNone : found + terminator.size() - 1;
}

// A declaration's end: its ">", after the brackets of an internal subset when it has one.
std::size_t declarationEnd(std::string_view xml, std::size_t at) {
    const std::size_t close = xml.find('>', at);
    const std::size_t subset = xml.find('[', at);
    // Where an internal subset holds declarations of its own, the first ">" belongs to one of them
    // and lies after the "[", so the search has to restart at the "]".
    if (subset == kNone || subset > close) return close;
    const std::size_t subsetEnd = xml.find(']', subset);
    return subsetEnd == kNone ? kNone : xml.find('>', subsetEnd);
}

// An element's tag ends at the first ">" outside its attributes' quotes.
std::size_t elementTagEnd(std::string_view xml, std::size_t at) {
    char quote = 0;
    for (std::size_t index = at + 1; index < xml.size(); ++index) {
        const char character = xml[index];
        if (quote != 0) {
            // Only the kind of quote that opened the value closes it; an apostrophe between double
            // quotes changes nothing.
            if (character == quote) quote = 0;
        } else if (character == '"' || character == '\'') {
            quote = character;
        } else if (character == '>') {
            return index;
        }
    }
    return kNone;
}

// The markup that begins with the "<" at `at`; none when it never ends.
std::optional<Tag> tagAt(std::string_view xml, std::size_t at) {
    const std::string_view rest = xml.substr(at);
    const auto skippedTo = [&](std::size_t last) -> std::optional<Tag> {
        if (last == kNone) return std::nullopt;
        return Tag{TagKind::other, {}, last + 1};
    };
    // Comments and CDATA sections also match "<!", so they are tested before it. The search starts
    // past the four opening characters, whose dashes must not count as the closing ones.
    if (rest.starts_with("<!--")) return skippedTo(lastOf(xml, "-->", at + 4));
    if (rest.starts_with("<![CDATA[")) return skippedTo(lastOf(xml, "]]>", at));
    if (rest.starts_with("<?")) return skippedTo(lastOf(xml, "?>", at));
    if (rest.starts_with("<!")) return skippedTo(declarationEnd(xml, at));
    const std::size_t last = elementTagEnd(xml, at);
    if (last == kNone) return std::nullopt;
    const bool closing = rest.starts_with("</");
    const std::size_t nameStart = at + (closing ? 2 : 1);
    const std::size_t nameEnd = std::min(xml.find_first_of(" \t\r\n/>", nameStart), last);
    // For "<array/>" at 0, the name runs from 1 to 5, the "/" at 6 makes the tag empty, and the
    // end is 8.
    const TagKind kind = closing ? TagKind::closing : xml[last - 1] == '/' ? TagKind::empty : TagKind::opening;
    return Tag{kind, xml.substr(nameStart, nameEnd - nameStart), last + 1};
}

// Goes through the text once and never rereads its output, so "&amp;lt;" becomes "&lt;" and not
// "<". Anything else is copied unchanged.
std::string unescaped(std::string_view text) {
    constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}};
    std::string result;
    for (std::size_t index = 0; index < text.size();) {
        const auto reference = std::ranges::find_if(
            kReferences, [&](const auto& entry) { return text.substr(index).starts_with(entry.first); });
        if (reference != std::end(kReferences)) {
            result += reference->second;
            index += reference->first.size();
        } else {
            result += text[index++];
        }
    }
    return result;
}

// Walks the tags once, keeping the depth, the root dictionary's and the entry being read.
class Scan {
public:
    Scan(std::string_view xml, std::size_t maximumDepth) : xml_(xml), maximumDepth_(maximumDepth) {}

    Nesting run() {
        for (std::size_t at = xml_.find('<'); at != kNone; at = xml_.find('<', at)) {
            const std::optional<Tag> tag = tagAt(xml_, at);
            // Markup cut off by the end of the text stops the scan; what was found before it still
            // counts.
            if (!tag) break;
            take(*tag, at);
            at = tag->end;
        }
        // A value that never ends cannot be cut out alone.
        if (inValue_ && deepest_ > maximumDepth_) nesting_.tooDeepElsewhere = true;
        return std::move(nesting_);
    }

private:
    void take(const Tag& tag, std::size_t at) {
        switch (tag.kind) {
            case TagKind::other: return;
            case TagKind::opening:
            case TagKind::empty: element(tag, at); return;
            case TagKind::closing:
                // The depth is unsigned: a stray closing tag at depth 0 would wrap it to a huge
                // number.
                if (depth_ > 0) --depth_;
                // A closing key tag also returns to the root's depth, but no value is being read
                // then.
                if (inValue_ && depth_ == rootDepth_) endEntry(tag.end);
                return;
        }
    }

    void element(const Tag& tag, std::size_t at) {
        const std::size_t depth = depth_ + 1;
        if (depth == 1) outermostIsPlist_ = tag.name == "plist";
        // The root is a dictionary that is outermost or directly inside an outermost plist
        // element. An empty one has no entries, so the root's depth stays 0.
        if (rootDepth_ == 0 && tag.name == "dict" && (depth == 1 || (depth == 2 && outermostIsPlist_))) {
            if (tag.kind == TagKind::opening) rootDepth_ = depth;
        } else if (rootDepth_ != 0 && depth_ == rootDepth_) {
            beginEntryElement(tag, at);
        }
        // Comes after the entry check above, so that a value's own element already counts towards
        // its entry.
        if (inValue_) {
            deepest_ = std::max(deepest_, depth);
        } else if (depth > maximumDepth_) {
            nesting_.tooDeepElsewhere = true;
        }
        if (tag.kind == TagKind::opening) ++depth_;
        // An empty value, such as "<true/>", gets no closing tag, so its entry has to end here.
        if (tag.kind == TagKind::empty && inValue_ && depth_ == rootDepth_) endEntry(tag.end);
    }

    // A child of the root dictionary: its key, or the value after one.
    void beginEntryElement(const Tag& tag, std::size_t at) {
        if (tag.name == "key") {
            entryBegin_ = at;
            hasKey_ = true;
            key_ = tag.kind == TagKind::empty ? std::string() : unescaped(keyText(tag.end));
        } else if (hasKey_) {
            // A value without a key before it never gets here; its depth is then judged as lying
            // outside the entries.
            inValue_ = true;
            deepest_ = 0;
        }
    }

    std::string_view keyText(std::size_t from) const {
        const std::size_t until = xml_.find('<', from);
        return xml_.substr(from, until == kNone ? kNone : until - from);
    }

    void endEntry(std::size_t end) {
        // With a bound of 3, a plist (1), its dictionary (2), an array value (3) and a string in
        // it (4) give 4, so the entry is recorded. Entries end in text order, which the cutting
        // relies on.
        if (deepest_ > maximumDepth_) nesting_.tooDeepEntries.push_back({entryBegin_, end, std::move(key_)});
        inValue_ = false;
        hasKey_ = false;
        key_.clear();
    }

    const std::string_view xml_;
    const std::size_t maximumDepth_;
    Nesting nesting_;
    std::size_t depth_ = 0;
    bool outermostIsPlist_ = false;
    // The root dictionary's own depth; 0 until it opens.
    std::size_t rootDepth_ = 0;
    bool hasKey_ = false;
    bool inValue_ = false;
    std::size_t entryBegin_ = 0;
    std::string key_;
    // Counted from the outermost element, not from the value, so it compares directly with the
    // bound.
    std::size_t deepest_ = 0;
};

}  // namespace

Nesting scanNesting(std::string_view xml, std::size_t maximumDepth) { return Scan(xml, maximumDepth).run(); }

// The entries must be in ascending order and must not overlap, or the subtraction wraps. Cutting
// 20 to 50 and 70 to 90 out of 100 characters keeps 0 to 19, 50 to 69 and 90 to 99.
std::string withoutEntries(std::string_view xml, const std::vector<EntrySpan>& entries) {
    std::string kept;
    std::size_t from = 0;
    for (const EntrySpan& entry : entries) {
        kept += xml.substr(from, entry.begin - from);
        from = entry.end;
    }
    kept += xml.substr(from);
    return kept;
}

}  // namespace vell::xmlplist
