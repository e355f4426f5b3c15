#include "book/book.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "board/output.h"
#include "board/position.h"
#include "movegen/legal.h"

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

// The size of the whole record that starts at `at`, or 0 when the data ends inside it.
std::size_t recordSize(const std::vector<unsigned char>& data, std::size_t at) {
    if (data.size() - at < KEY_BYTES + 1) return 0;
    const std::size_t size = KEY_BYTES + 1 + data[at + KEY_BYTES] * PAIR_BYTES;
    return data.size() - at < size ? 0 : size;
}

// Parses as many whole records as the data holds, up to the entry count. The count comes from
// outside, so it never sizes an allocation: the records are counted first, and the lists are
// then allocated once at their exact sizes. A short or long file is reported once.
void parseBook(Book& book, const std::vector<unsigned char>& data, const std::string& name) {
    const std::uint64_t declared = data.size() >= COUNT_BYTES ? readLittleEndian(data.data(), COUNT_BYTES) : 0;
    const std::size_t start = std::min(data.size(), COUNT_BYTES);
    std::size_t at = start, pairs = 0, size = 0;
    std::uint64_t records = 0;
    for (; records < declared && (size = recordSize(data, at)) != 0; at += size, ++records)
        pairs += data[at + KEY_BYTES];
    book.entries.reserve(book.entries.size() + records);
    book.bookMoves.reserve(book.bookMoves.size() + pairs);
    for (std::size_t from = start; from < at;) {
        const std::uint32_t count = data[from + KEY_BYTES];
        book.entries.push_back(
            {readLittleEndian(&data[from], KEY_BYTES), static_cast<std::uint32_t>(book.bookMoves.size()), count});
        from += KEY_BYTES + 1;
        for (std::uint32_t i = 0; i < count; ++i, from += PAIR_BYTES)
            book.bookMoves.push_back({static_cast<std::uint32_t>(readLittleEndian(&data[from], 4)),
                                 static_cast<std::uint32_t>(readLittleEndian(&data[from + 4], 4))});
    }
    if (data.size() < COUNT_BYTES || records < declared || at < data.size())
        printfLine("WARNING: %s does not match its entry count of %llu. Using its %llu whole records.", name.c_str(),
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

void loadBook(Book& book, const std::string& path, const std::string& name) {
    if (!book.bookEnabled) return;
    // Only a regular file is a book: a directory would read as one huge file, a device or a
    // pipe never ends (and opening a pipe waits for a writer).
    std::error_code error;
    std::FILE* file = std::filesystem::is_regular_file(path, error) ? std::fopen(path.c_str(), "rb") : nullptr;
    if (file == nullptr) {
        printLine("WARNING: cannot open " + name + ". Running without a book.");
        book.bookEnabled = false;
        return;
    }
    const std::vector<unsigned char> data = readWholeFile(file);
    std::fclose(file);
    if (book.entries.empty()) book.bookMoves.clear();  // no entry refers to them any more
    parseBook(book, data, name);
    // Equal keys stay in file order, which their move positions follow; sorting in place needs
    // no second copy of the list, as a stable sort would.
    std::sort(book.entries.begin(), book.entries.end(), [](const BookEntry& a, const BookEntry& b) {
        return a.key != b.key ? a.key < b.key : a.first < b.first;
    });
}

Move probeBook(const Book& book, Position& pos) {
    if (!book.bookEnabled || book.entries.empty()) return NO_MOVE;
    auto entry = std::lower_bound(book.entries.begin(), book.entries.end(), pos.hash,
                                  [](const BookEntry& e, std::uint64_t key) { return e.key < key; });
    if (entry == book.entries.end() || entry->key != pos.hash) return NO_MOVE;
    // The draws are made once the key is found, whether or not its entries hold moves.
    const std::uint64_t r = drawBookRandom();
    while (entry != book.entries.end() && entry->key == pos.hash && entry->count == 0) ++entry;
    if (entry == book.entries.end() || entry->key != pos.hash) return NO_MOVE;

    const BookMove* moves = &book.bookMoves[entry->first];
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < entry->count; ++i) total += moves[i].weight;
    if (total == 0) return NO_MOVE;
    const std::uint64_t x = r % total;
    std::uint64_t runningSum = 0;
    for (std::uint32_t i = 0; i < entry->count; ++i) {
        runningSum += moves[i].weight;
        if (runningSum > x) return findLegalMove(pos, moves[i].move);
    }
    return NO_MOVE;
}
