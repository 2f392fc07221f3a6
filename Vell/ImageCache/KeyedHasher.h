#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vell {

// SipHash-2-4 fed piece by piece: a 64-bit hash under a 128-bit key, so that values hashed under a key nobody
// outside the process knows cannot be picked to collide. Integers are fed as 8 little-endian bytes.
class KeyedHasher {
public:
    using Key = std::array<std::uint64_t, 2>;

    explicit KeyedHasher(Key key);
    // A hasher under the process's key, drawn at random the first time it is asked for; equal input hashes alike
    // within one process only.
    static KeyedHasher seededForProcess();

    void combine(std::uint64_t value);
    void combine(std::span<const std::uint8_t> bytes);
    // The hash of everything fed so far.
    std::uint64_t finalize() const;

private:
    void combineByte(std::uint8_t byte);

    std::array<std::uint64_t, 4> state_;
    std::uint64_t pending_ = 0;  // the bytes of the word being filled, the first in the lowest bits
    std::size_t length_ = 0;
};

}  // namespace vell
