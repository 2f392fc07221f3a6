#pragma once

#include "Platform/Accessibility/AXObject.h"
#include "Platform/WindowServer/WindowServerTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell::lorvick {

// An optional trace of batch reads (UIElement::getMultipleAttributes): with a handler installed, every batch
// read the platform answers hands it two numbered lines, one when the answer arrives and one once it has been
// converted, so a conversion that never completes shows as a "before" line without its "after" line. No
// executable installs one; without a handler no line is made and no number taken.
class AXBatchDiagnostics {
public:
    // Called outside the library's locks, on the thread that made the batch read; may run on several threads
    // at once.
    using Handler = std::function<void(const std::string& line)>;

    AXBatchDiagnostics() = delete;

    // An empty handler when none is installed; setting an empty one removes it.
    static Handler handler();
    static void setHandler(Handler handler);
    // The number last given to a batch read; 0 until one is.
    static std::uint64_t sequence();

    // What a batch read needs for its after line: its number and the handler the before line went to.
    struct Batch {
        std::uint64_t number = 0;
        Handler handler;
    };

    // The before line of a batch read of `requested` names on an element of process `ownerPID` (-1 when it
    // could not be read), whose raw answer is `answer`; none, and no number taken, without a handler.
    static std::optional<Batch> reportBefore(ProcessID ownerPID, const std::vector<std::string>& requested,
                                             const std::optional<AXObject>& answer);
    // The after line, with the number of entries the answer was converted into.
    static void reportAfter(const Batch& batch, std::size_t count);
};

}  // namespace vell::lorvick
