/*
 * Collects the descriptions of an ELF file's notes that match one owner and type. The program
 * headers are read first, then each PT_NOTE segment within the size limit is loaded whole and
 * walked note by note. A file that cannot be read or is of another kind gives an empty result,
 * just like one without a matching note, while an unreadable segment is merely passed over. The
 * descriptor stays open with its position unchanged.
 */
#include "Platform/Security/ElfNotes.h"

#include <elf.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace vell {

namespace {

// Far beyond what a linker writes; the bounds keep a hostile file from making us read without end.
constexpr std::size_t kMaxProgramHeaders = 256;
constexpr std::uint64_t kMaxNoteSegmentSize = 64 * 1024;

// Loops because pread may return fewer bytes than asked for. Reaching the end of the file before
// `size` bytes counts as failure.
bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const auto count = ::pread(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// The entry size must match because programHeaders reads the table straight into Elf64_Phdr
// values, and the count is bounded before it sizes their vector.
bool isNativeElf(const Elf64_Ehdr& header) {
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS64 &&
           header.e_ident[EI_DATA] == ELFDATA2LSB && header.e_ident[EI_VERSION] == EV_CURRENT &&
           header.e_phentsize == sizeof(Elf64_Phdr) && header.e_phnum <= kMaxProgramHeaders;
}

std::optional<std::vector<Elf64_Phdr>> programHeaders(int fd) {
    Elf64_Ehdr header{};
    if (!readAt(fd, &header, sizeof header, 0) || !isNativeElf(header)) return std::nullopt;
    std::vector<Elf64_Phdr> headers(header.e_phnum);
    if (!readAt(fd, headers.data(), headers.size() * sizeof(Elf64_Phdr), header.e_phoff)) return std::nullopt;
    return headers;
}

std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment) {
    // With alignment 4, 5 becomes 8 and 8 stays 8.
    return (value + alignment - 1) / alignment * alignment;
}

bool isOwner(std::string_view name, std::string_view owner) {
    // Note names carry their terminating zero.
    return name.size() == owner.size() + 1 && name.substr(0, owner.size()) == owner && name.back() == '\0';
}

// Walks one segment's notes; a note that does not fit the segment ends the walk.
void collectNotes(std::string_view segment, std::uint64_t alignment, std::string_view owner, std::uint32_t type,
                  std::vector<std::string>& found) {
    std::uint64_t offset = 0;
    while (segment.size() - offset >= sizeof(Elf64_Nhdr)) {
        Elf64_Nhdr header{};
        std::memcpy(&header, segment.data() + offset, sizeof header);
        const auto nameStart = offset + sizeof header;
        // With alignment 4, a note at offset 0 with a 4-byte name and a 20-byte description has
        // its description at 12 + 4 = 16 and the next note at 36.
        const auto descriptionStart = nameStart + alignUp(header.n_namesz, alignment);
        if (descriptionStart + header.n_descsz > segment.size()) return;
        if (header.n_type == type && isOwner(segment.substr(nameStart, header.n_namesz), owner)) {
            found.emplace_back(segment.substr(descriptionStart, header.n_descsz));
        }
        offset = descriptionStart + alignUp(header.n_descsz, alignment);
        // The last note's padding may reach past the end; returning here keeps the unsigned
        // subtraction in the loop condition from wrapping.
        if (offset >= segment.size()) return;
    }
}

}  // namespace

std::vector<std::string> elfNoteDescriptions(int fd, std::string_view owner, std::uint32_t type) {
    std::vector<std::string> found;
    const auto headers = programHeaders(fd);
    if (!headers) return found;
    for (const auto& header : *headers) {
        if (header.p_type != PT_NOTE || header.p_filesz > kMaxNoteSegmentSize) continue;
        std::string segment(header.p_filesz, '\0');
        if (!readAt(fd, segment.data(), segment.size(), header.p_offset)) continue;
        collectNotes(segment, header.p_align == 8 ? 8 : 4, owner, type, found);
    }
    return found;
}

}  // namespace vell
