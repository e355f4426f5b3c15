#include "book/book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "board/output.h"
#include "board/position.h"
#include "movegen/legal.h"

std::vector<BookEntry> book;
bool bookEnabled = true;

namespace {

constexpr std::size_t COUNT_BYTES = 8;
constexpr std::size_t KEY_BYTES = 8;
constexpr std::size_t PAIR_BYTES = 8;

std::uint64_t readLittleEndian(const unsigned char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The whole file in one read; empty when it cannot be read.
std::vector<unsigned char> readWholeFile(std::FILE* file) {
    std::vector<unsigned char> data;
    if (std::fseek(file, 0, SEEK_END) != 0) return data;
    const long size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) return data;
    data.resize(static_cast<std::size_t>(size));
    data.resize(std::fread(data.data(), 1, data.size(), file));
    return data;
}

// Parses as many whole records as the data holds, up to the entry count. The count comes from
// outside, so it never sizes an allocation; a short or long file is reported once.
void parseBook(const std::vector<unsigned char>& data) {
    const std::uint64_t declared = data.size() >= COUNT_BYTES ? readLittleEndian(data.data(), COUNT_BYTES) : 0;
    std::size_t at = std::min(data.size(), COUNT_BYTES);
    std::uint64_t records = 0;
    while (records < declared) {
        if (data.size() - at < KEY_BYTES + 1) break;
        const unsigned moveCount = data[at + KEY_BYTES];
        if (data.size() - at - KEY_BYTES - 1 < moveCount * PAIR_BYTES) break;
        BookEntry entry;
        entry.moves.reserve(100);
        entry.weights.reserve(100);
        entry.key = readLittleEndian(&data[at], KEY_BYTES);
        at += KEY_BYTES + 1;
        for (unsigned i = 0; i < moveCount; ++i, at += PAIR_BYTES) {
            entry.moves.push_back(static_cast<std::uint32_t>(readLittleEndian(&data[at], 4)));
            entry.weights.push_back(static_cast<std::uint32_t>(readLittleEndian(&data[at + 4], 4)));
        }
        book.push_back(std::move(entry));
        ++records;
    }
    if (data.size() < COUNT_BYTES || records < declared || at < data.size())
        printfLine("WARNING: book.bin does not match its entry count of %llu. Using its %llu whole records.",
                   static_cast<unsigned long long>(declared), static_cast<unsigned long long>(records));
}

// R of the draw: five 15-bit values XORed at shifts of 15. The C library here draws 31 bits,
// so each value is taken modulo 32768, as a 15-bit generator would give it.
std::uint64_t drawBookRandom() {
    std::uint64_t r = 0;
    for (int i = 0; i < 5; ++i) r ^= static_cast<std::uint64_t>(std::rand() & 0x7FFF) << (15 * i);
    return r;
}

}  // namespace

void loadBook() {
    if (!bookEnabled) return;
    // Only a regular file is a book: a directory would read as one huge file, a device or a
    // pipe never ends (and opening a pipe waits for a writer).
    std::error_code error;
    std::FILE* file = std::filesystem::is_regular_file("book.bin", error) ? std::fopen("book.bin", "rb") : nullptr;
    if (file == nullptr) {
        printLine("WARNING: cannot open book.bin. Running without a book.");
        bookEnabled = false;
        return;
    }
    const std::vector<unsigned char> data = readWholeFile(file);
    std::fclose(file);
    parseBook(data);
    std::stable_sort(book.begin(), book.end(),
                     [](const BookEntry& a, const BookEntry& b) { return a.key < b.key; });
}

Move probeBook() {
    if (!bookEnabled || book.empty()) return NO_MOVE;
    auto entry = std::lower_bound(book.begin(), book.end(), hash,
                                  [](const BookEntry& e, std::uint64_t key) { return e.key < key; });
    if (entry == book.end() || entry->key != hash) return NO_MOVE;
    // The draws are made once the key is found, whether or not its entries hold moves.
    const std::uint64_t r = drawBookRandom();
    while (entry != book.end() && entry->key == hash && entry->moves.empty()) ++entry;
    if (entry == book.end() || entry->key != hash) return NO_MOVE;

    std::uint64_t total = 0;
    for (std::uint32_t weight : entry->weights) total += weight;
    if (total == 0) return NO_MOVE;
    const std::uint64_t x = r % total;
    std::uint64_t runningSum = 0;
    for (std::size_t i = 0; i < entry->moves.size(); ++i) {
        runningSum += entry->weights[i];
        if (runningSum > x) return findLegalMove(entry->moves[i]);
    }
    return NO_MOVE;
}
