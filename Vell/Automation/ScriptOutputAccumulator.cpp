/*
 * Script output takes two paths through one lock: the first bytes are copied into a capped buffer,
 * and the full stream goes through a case-folded search for the expected texts. The search joins
 * the end of the earlier text to each new chunk and holds back the bytes of an unfinished
 * character until the rest arrives. Readers count themselves in and out around the system read,
 * which runs unlocked, so that stopping can refuse new readers and wait for those already inside.
 * Call stopAcceptingReads before taking the results if they must include what those readers got.
 */
#include "Vell/Automation/ScriptOutputAccumulator.h"

#include "Vell/Foundation/LocaleCaseFolding.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace vell {

namespace {

constexpr std::size_t kHandlerReadSize = 65536;

bool isContinuationByte(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Whether `lead` begins a sequence longer than `have` bytes, and every byte after it so far may follow it.
bool beginsLongerSequence(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t have = bytes.size();
    const bool longer = (lead >= 0xC2 && lead <= 0xDF && have == 1) || (lead >= 0xE0 && lead <= 0xEF && have <= 2) ||
                        (lead >= 0xF0 && lead <= 0xF4 && have <= 3);
    if (!longer) return false;
    for (std::size_t index = 1; index < have; ++index) {
        if (!isContinuationByte(static_cast<unsigned char>(bytes[index]))) return false;
    }
    if (have < 2) return true;
    // For four lead bytes UTF-8 narrows the second byte: E0 and F0 would otherwise spell a shorter
    // character the long way, ED would give surrogates, and F4 would pass U+10FFFF. Such a pair
    // can never be completed, so it is decoded at once rather than held back.
    const auto second = static_cast<unsigned char>(bytes[1]);
    switch (lead) {
        case 0xE0: return second >= 0xA0;
        case 0xED: return second < 0xA0;
        case 0xF0: return second >= 0x90;
        case 0xF4: return second < 0x90;
        default: return true;
    }
}

icu::UnicodeString unicodeOfUtf8(std::string_view bytes) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
}

}  // namespace

// Three bytes are enough to look at, since the longest character has four. For "a" E2 82, the
// three-byte suffix fails because "a" leads nothing, then E2 82 passes and the answer is 2. Empty
// input skips the loop and gives 0.
std::size_t incompleteUTF8SuffixLength(std::string_view bytes) {
    for (std::size_t length = std::min<std::size_t>(bytes.size(), 3); length >= 1; --length) {
        if (beginsLongerSequence(bytes.substr(bytes.size() - length))) return length;
    }
    return 0;
}

// The search state: the text decoded so far is kept only as its last few characters, enough for a match that
// straddles a chunk boundary, and the bytes of a character not yet complete.
struct ScriptOutputAccumulator::Search {
    struct Expected {
        std::string text;
        icu::UnicodeString folded;
    };

    Search(std::vector<Expected> expected, int32_t tailLength, uint32_t foldingOptions,
           std::unique_ptr<icu::BreakIterator> characters)
        : expected(std::move(expected)), tailLength(tailLength), foldingOptions(foldingOptions),
          characters(std::move(characters)) {}

    // The tail is kept unfolded and folding is done on a copy, because tailLength counts
    // characters of unfolded text. With "done" expected, a chunk ending in "do" leaves those
    // letters in the tail, and a following "ne" completes the match in the next window.
    void feed(std::string_view chunk, std::set<std::string>& matched) {
        undecoded.append(chunk);
        const std::size_t complete = undecoded.size() - incompleteUTF8SuffixLength(undecoded);
        icu::UnicodeString window = tail;
        window.append(unicodeOfUtf8(std::string_view(undecoded).substr(0, complete)));
        undecoded.erase(0, complete);
        icu::UnicodeString folded = window;
        folded.foldCase(foldingOptions);
        for (const Expected& candidate : expected) {
            if (!matched.contains(candidate.text) && folded.indexOf(candidate.folded) >= 0) matched.insert(candidate.text);
        }
        tail = lastCharacters(window);
    }

    icu::UnicodeString lastCharacters(const icu::UnicodeString& text) {
        characters->setText(text);
        int32_t start = characters->last();
        // last() starts at the end of the text, and each step back takes in one more whole
        // character; the loop stops early when the text is shorter than the tail.
        for (int32_t count = 0; count < tailLength && start > 0; ++count) start = characters->previous();
        // A copy: the window it comes from goes with this chunk.
        return icu::UnicodeString(text, std::max(start, 0));
    }

    const std::vector<Expected> expected;
    const int32_t tailLength;
    const uint32_t foldingOptions;
    std::unique_ptr<icu::BreakIterator> characters;
    icu::UnicodeString tail;
    std::string undecoded;
};

ScriptOutputAccumulator::ScriptOutputAccumulator(const std::set<std::string>& expectedOutputs) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale& locale = icu::Locale::getDefault();
    std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(locale, status));
    // Without a character iterator there is no search, but capturing output still works.
    if (U_FAILURE(status)) return;
    // The locale of the accumulator's making folds both the expected texts and the output.
    const uint32_t foldingOptions = caseFoldingOptions(locale.getLanguage());
    std::vector<Search::Expected> expected;
    int32_t tailLength = 0;
    for (const std::string& text : expectedOutputs) {
        if (text.empty()) continue;
        const icu::UnicodeString unicode = unicodeOfUtf8(text);
        characters->setText(unicode);
        int32_t count = 0;
        while (characters->next() != icu::BreakIterator::DONE) ++count;
        // The longest expected text, in characters, sets how much of the stream must be carried
        // over to the next chunk.
        tailLength = std::max(tailLength, count);
        icu::UnicodeString folded = unicode;
        expected.push_back({text, folded.foldCase(foldingOptions)});
    }
    if (!expected.empty()) search_ = std::make_unique<Search>(std::move(expected), tailLength, foldingOptions, std::move(characters));
}

ScriptOutputAccumulator::~ScriptOutputAccumulator() = default;

void ScriptOutputAccumulator::append(std::string_view chunk) {
    std::lock_guard lock(mutex_);
    appendLocked(chunk);
}

// The caller holds mutex_. The subtraction can't wrap, because data_ never grows past kCaptureCap.
// With 999,990 bytes kept, a chunk of 25 adds 10 and sets the truncation flag, while the search
// still gets all 25.
void ScriptOutputAccumulator::appendLocked(std::string_view chunk) {
    const std::size_t remaining = kCaptureCap - data_.size();
    data_.append(chunk.substr(0, remaining));
    if (chunk.size() > remaining) outputWasTruncated_ = true;
    if (search_) search_->feed(chunk, matched_);
}

bool ScriptOutputAccumulator::read(int fd) {
    {
        std::lock_guard lock(mutex_);
        if (!acceptsReads_) return false;
        ++activeReads_;
    }
    std::array<char, kHandlerReadSize> buffer;
    ssize_t count = 0;
    do {
        count = ::read(fd, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
    // The bytes are appended before the reader counts itself out, under one lock, so when
    // stopAcceptingReads returns they are already in data_ and searched. A read begun before the
    // stop still delivers its bytes.
    std::lock_guard lock(mutex_);
    if (count > 0) appendLocked(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    if (--activeReads_ == 0) readsEnded_.notify_all();
    return count > 0;
}

void ScriptOutputAccumulator::stopAcceptingReads() {
    std::unique_lock lock(mutex_);
    acceptsReads_ = false;
    readsEnded_.wait(lock, [this] { return activeReads_ == 0; });
}

std::string ScriptOutputAccumulator::finalData() const {
    std::lock_guard lock(mutex_);
    std::string bytes = data_;
    // The marker goes on the copy, so repeated calls don't pile it up, and the result can be
    // longer than kCaptureCap by the marker's length.
    if (outputWasTruncated_) bytes.append(kTruncationMarker);
    return bytes;
}

std::set<std::string> ScriptOutputAccumulator::matchedExpectedOutputs() const {
    std::lock_guard lock(mutex_);
    return matched_;
}

}  // namespace vell
