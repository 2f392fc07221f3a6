#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace vell {

// How many bytes at the end of `bytes` (0 to 3) begin a UTF-8 character that the next bytes may still complete.
std::size_t incompleteUTF8SuffixLength(std::string_view bytes);

// What a trigger script writes, in chunks of any size from two readers: the first bytes of it kept for the
// outcome, and the whole stream searched, however long, for the outputs its conditions expect, without regard to
// case under the current locale, across chunk boundaries and across characters split between chunks. Thread-safe.
class ScriptOutputAccumulator {
public:
    static constexpr std::size_t kCaptureCap = 1'000'000;
    static constexpr std::string_view kTruncationMarker = "\n[Trigger script output truncated]\n";

    // Empty texts among the expected outputs are dropped; with none left, nothing is searched.
    explicit ScriptOutputAccumulator(const std::set<std::string>& expectedOutputs);
    ~ScriptOutputAccumulator();
    ScriptOutputAccumulator(const ScriptOutputAccumulator&) = delete;
    ScriptOutputAccumulator& operator=(const ScriptOutputAccumulator&) = delete;

    void append(std::string_view chunk);

    // The body of the pipe's readability handler: reads what the descriptor holds now and appends it, unless reads
    // were stopped. False when there is nothing more to read this way: the end of the stream, a failed read, or
    // reads stopped.
    bool read(int fd);

    // Makes every later read do nothing, for good, and waits until the reads in progress have ended. The lock is
    // not held while a read waits on its descriptor, so those reads are never held up by this wait.
    void stopAcceptingReads();

    // The kept bytes, with the truncation marker after them when output was cut.
    std::string finalData() const;
    std::set<std::string> matchedExpectedOutputs() const;

private:
    struct Search;

    void appendLocked(std::string_view chunk);

    mutable std::mutex mutex_;
    std::condition_variable readsEnded_;
    std::string data_;
    bool acceptsReads_ = true;
    std::int64_t activeReads_ = 0;
    bool outputWasTruncated_ = false;
    std::unique_ptr<Search> search_;  // none without expected outputs
    std::set<std::string> matched_;
};

}  // namespace vell
