/*
 * Reads the end of a file in one pass: measure it, seek to the start of the tail, read, drop the
 * broken first line and repair the encoding. ReadableFile owns the descriptor and turns failing
 * system calls into exceptions, so readTail needs no error handling of its own.
 */
#include "Shared/Diagnostics/LogTail.h"

#include "Platform/Files/LastError.h"
#include "Platform/Files/OwnedFd.h"

#include <unicode/unistr.h>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vell {

namespace {

class ReadableFile {
public:
    explicit ReadableFile(const std::filesystem::path& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (!descriptor_) throwLastError("open");
    }

    // Answers the resulting position from the start of the file, which is how seeking to the end
    // yields the size.
    off_t seek(off_t offset, int whence) {
        const off_t position = ::lseek(descriptor_.get(), offset, whence);
        if (position < 0) throwLastError("seek");
        return position;
    }

    // Up to `count` bytes from the current position; fewer only at the end of the file.
    std::string read(std::size_t count) {
        std::string bytes(count, '\0');
        std::size_t filled = 0;
        while (filled < count) {
            const auto got = ::read(descriptor_.get(), bytes.data() + filled, count - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throwLastError("read");
            // The end can come early if the file shrank after it was measured.
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        // Cuts off the zero bytes that were allocated but never filled.
        bytes.resize(filled);
        return bytes;
    }

private:
    OwnedFd descriptor_;
};

// The round trip through UTF-16 is what repairs the text: ICU puts U+FFFD in place of each
// ill-formed sequence.
std::string repairedUTF8(const std::string& bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(bytes).toUTF8String(text);
    return text;
}

}  // namespace

std::string readTail(const std::filesystem::path& fileURL, std::int64_t limit) {
    ReadableFile file(fileURL);
    const off_t size = file.seek(0, SEEK_END);
    // With a limit of 100, a file of 250 bytes is read from 150 and loses its partial first line;
    // one of 100 bytes or fewer is read from 0 and keeps everything.
    const bool startsInside = limit < size;
    file.seek(startsInside ? size - limit : 0, SEEK_SET);
    std::string bytes = file.read(static_cast<std::size_t>(std::min<std::int64_t>(limit, size)));
    if (startsInside) {
        // Start at a whole line: a tail without any line break has none to offer.
        const auto lineBreak = bytes.find('\n');
        bytes.erase(0, lineBreak == std::string::npos ? bytes.size() : lineBreak + 1);
    }
    return repairedUTF8(bytes);
}

}  // namespace vell
