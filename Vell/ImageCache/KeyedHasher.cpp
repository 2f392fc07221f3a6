/*
 * Keeps four words of state and absorbs the input eight bytes at a time: combineByte fills a word,
 * and finalize mixes in the remainder together with the length. Only the sequence of bytes counts,
 * so splitting the same input over more combine calls gives the same hash; a caller that needs
 * boundaries between pieces must feed them itself.
 */
#include "Vell/ImageCache/KeyedHasher.h"

#include <bit>
#include <random>

namespace vell {

namespace {

using State = std::array<std::uint64_t, 4>;

void sipRound(State& v) {
    v[0] += v[1];
    v[1] = std::rotl(v[1], 13) ^ v[0];
    v[0] = std::rotl(v[0], 32);
    v[2] += v[3];
    v[3] = std::rotl(v[3], 16) ^ v[2];
    v[0] += v[3];
    v[3] = std::rotl(v[3], 21) ^ v[0];
    v[2] += v[1];
    v[1] = std::rotl(v[1], 17) ^ v[2];
    v[2] = std::rotl(v[2], 32);
}

void absorb(State& v, std::uint64_t word, int rounds) {
    v[3] ^= word;
    for (int round = 0; round < rounds; ++round) sipRound(v);
    v[0] ^= word;
}

constexpr int kCompressionRounds = 2;
constexpr int kFinalizationRounds = 4;

KeyedHasher::Key randomKey() {
    std::random_device source;
    const auto draw = [&] { return (std::uint64_t{source()} << 32) | source(); };
    return {draw(), draw()};
}

}  // namespace

KeyedHasher::KeyedHasher(Key key)
    : state_{key[0] ^ 0x736f6d6570736575ULL, key[1] ^ 0x646f72616e646f6dULL, key[0] ^ 0x6c7967656e657261ULL,
             key[1] ^ 0x7465646279746573ULL} {}

KeyedHasher KeyedHasher::seededForProcess() {
    // Initialised once, even when several threads arrive together, so that all hashers made here
    // share one key.
    static const Key key = randomKey();
    return KeyedHasher(key);
}

void KeyedHasher::combine(std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8) combineByte(static_cast<std::uint8_t>(value >> shift));
}

void KeyedHasher::combine(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t byte : bytes) combineByte(byte);
}

void KeyedHasher::combineByte(std::uint8_t byte) {
    // The tenth byte arrives with length_ at 9 and so lands in bits 8 to 15 of the second word.
    pending_ |= std::uint64_t{byte} << (8 * (length_ % 8));
    ++length_;
    if (length_ % 8 == 0) {
        absorb(state_, pending_, kCompressionRounds);
        pending_ = 0;
    }
}

std::uint64_t KeyedHasher::finalize() const {
    // Working on a copy leaves the hasher as it was, so more input may follow.
    State v = state_;
    // At most seven bytes are pending here, which leaves the top byte free for the length modulo
    // 256.
    absorb(v, pending_ | (std::uint64_t{length_ & 0xff} << 56), kCompressionRounds);
    v[2] ^= 0xff;
    for (int round = 0; round < kFinalizationRounds; ++round) sipRound(v);
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

}  // namespace vell
