/*
 * Traces batch attribute reads as pairs of text lines handed to an installed handler. The handler
 * and the running number are shared by all threads under one mutex. reportBefore takes a number
 * and a copy of the handler together and returns them as a Batch; the caller passes that to
 * reportAfter once the answer is converted, which then needs no shared state.
 */
#include "Shared/Lorvick/AXBatchDiagnostics.h"

#include "Platform/Concurrency/Clock.h"
#include "Platform/Platform.h"
#include "Platform/PlatformBinding.h"
#include "Platform/Workspace/Workspace.h"
#include "Shared/Diagnostics/DoubleDescription.h"

#include <algorithm>
#include <mutex>

namespace vell::lorvick {

namespace {

constexpr std::size_t kListedNames = 16;
constexpr std::size_t kNameLength = 80;

struct State {
    std::mutex lock;
    AXBatchDiagnostics::Handler handler;
    std::uint64_t sequence = 0;
};

// Made on first use, which the language guarantees to happen once even with several threads, so it
// is ready even for calls during static initialization.
State& state() {
    static State instance;
    return instance;
}

// A negative process ID is not looked up at all; it gives "unknown", as do a process with no
// running application and an application without a bundle identifier.
std::string bundleOf(ProcessID pid) {
    const auto application = pid < 0 ? std::nullopt : PlatformBinding::platform().workspace().runningApplication(pid);
    return application && application->bundleIdentifier ? *application->bundleIdentifier : "unknown";
}

// The text's first `count` characters (code points; a character is never cut in two).
std::string prefix(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++end) {
        // In UTF-8 every byte of the form 10xxxxxx continues a character, so only the others are
        // counted. For "aéb" and a count of 2, the two bytes of "é" count once and the loop stops
        // at "b", offset 3, giving "aé".
        const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count) break;
    }
    return text.substr(0, end);
}

// The first 16 names, each cut to 80 characters with its line breaks made blanks, joined with commas.
std::string attributeList(const std::vector<std::string>& names) {
    std::string list;
    // The line's "requested" field still gives the full number of names, so a shortened list can
    // be told from a complete one.
    const std::size_t listed = std::min(names.size(), kListedNames);
    for (std::size_t index = 0; index < listed; ++index) {
        std::string name = prefix(names[index], kNameLength);
        // A line break within a name would otherwise split the report in two.
        std::replace_if(name.begin(), name.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
        if (index > 0) list += ',';
        list += name;
    }
    return list;
}

double uptimeSeconds() { return toSeconds(currentTimeSource().continuousNow().time_since_epoch()); }

}  // namespace

AXBatchDiagnostics::Handler AXBatchDiagnostics::handler() {
    std::lock_guard lock(state().lock);
    return state().handler;
}

// A batch already reported keeps its own copy of the handler, so its after line still goes to the
// old one.
void AXBatchDiagnostics::setHandler(Handler handler) {
    std::lock_guard lock(state().lock);
    state().handler = std::move(handler);
}

std::uint64_t AXBatchDiagnostics::sequence() {
    std::lock_guard lock(state().lock);
    return state().sequence;
}

std::optional<AXBatchDiagnostics::Batch> AXBatchDiagnostics::reportBefore(ProcessID ownerPID,
                                                                         const std::vector<std::string>& requested,
                                                                         const std::optional<AXObject>& answer) {
    Batch batch;
    {
        // The block releases the lock before the handler is called, so a handler may itself use
        // the functions of this class without blocking on the mutex.
        std::lock_guard lock(state().lock);
        if (!state().handler) return std::nullopt;
        batch = {++state().sequence, state().handler};
    }
    // Stays null both for no answer and for an answer that is not a list; the count then reads
    // "n/a", and the two type fields show which case it was.
    const auto* list = answer ? answer->as<AXObject::List>() : nullptr;
    batch.handler("AXBatchBridge id=" + std::to_string(batch.number) + " phase=before uptime=" +
                  doubleDescription(uptimeSeconds()) + " ownerPID=" + std::to_string(ownerPID) +
                  " bundle=" + bundleOf(ownerPID) + " requested=" + std::to_string(requested.size()) +
                  " attributes=" + attributeList(requested) +
                  " resultType=" + (answer ? std::to_string(axTypeID(*answer)) : "nil") +
                  " expectedType=" + std::to_string(axListTypeID()) +
                  " count=" + (list ? std::to_string(list->size()) : "n/a"));
    return batch;
}

void AXBatchDiagnostics::reportAfter(const Batch& batch, std::size_t count) {
    // The number ties this line to its before line even when reads on several threads interleave.
    batch.handler("AXBatchBridge id=" + std::to_string(batch.number) + " phase=after count=" + std::to_string(count));
}

}  // namespace vell::lorvick
