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

// The largest book file read. No opening book comes near it (a quarter of a gigabyte holds ten
// million positions); a larger file is junk or the wrong file, and reading it would cost its size
// in time and memory.
constexpr std::uint64_t MAX_BOOK_BYTES = std::uint64_t{256} << 20;
constexpr std::size_t MAX_RECORD_BYTES = KEY_BYTES + 1 + 255 * PAIR_BYTES;

// Reads the next whole record into `record`; false when the file ends before or inside it.
bool readRecord(std::FILE* file, unsigned char* record) {
    if (std::fread(record, 1, KEY_BYTES + 1, file) != KEY_BYTES + 1) return false;
    const std::size_t pairBytes = record[KEY_BYTES] * PAIR_BYTES;
    return std::fread(record + KEY_BYTES + 1, 1, pairBytes, file) == pairBytes;
}

// Hands each whole record after the entry count to onRecord, up to `limit` of them, reading one
// record at a time so that memory never follows the file's size; the number of records read.
template <typename OnRecord>
std::uint64_t forEachRecord(std::FILE* file, std::uint64_t limit, OnRecord onRecord) {
    unsigned char record[MAX_RECORD_BYTES];
    std::uint64_t records = 0;
    if (std::fseek(file, COUNT_BYTES, SEEK_SET) != 0) return 0;
    for (; records < limit && readRecord(file, record); ++records) onRecord(record);
    return records;
}

// Parses as many whole records as the file holds, up to the entry count. The count comes from
// outside, so it never sizes an allocation: the records are counted first, and the lists are
// then allocated once at their exact sizes. A short or long file is reported once.
void parseBook(Book& book, std::FILE* file, long size, const std::string& name) {
    unsigned char countBytes[COUNT_BYTES];
    const bool hasCount = std::fseek(file, 0, SEEK_SET) == 0 && std::fread(countBytes, 1, COUNT_BYTES, file) == COUNT_BYTES;
    const std::uint64_t declared = hasCount ? readLittleEndian(countBytes, COUNT_BYTES) : 0;
    std::size_t pairs = 0;
    const std::uint64_t records = forEachRecord(file, declared, [&](const unsigned char* r) { pairs += r[KEY_BYTES]; });
    const bool readToTheEnd = std::ftell(file) == size;
    book.entries.reserve(book.entries.size() + records);
    book.bookMoves.reserve(book.bookMoves.size() + pairs);
    forEachRecord(file, records, [&](const unsigned char* r) {
        const std::uint32_t count = r[KEY_BYTES];
        book.entries.push_back(
            {readLittleEndian(r, KEY_BYTES), static_cast<std::uint32_t>(book.bookMoves.size()), count});
        for (const unsigned char* pair = r + KEY_BYTES + 1; pair < r + KEY_BYTES + 1 + count * PAIR_BYTES; pair += PAIR_BYTES)
            book.bookMoves.push_back({static_cast<std::uint32_t>(readLittleEndian(pair, 4)),
                                      static_cast<std::uint32_t>(readLittleEndian(pair + 4, 4))});
    });
    if (!hasCount || records < declared || !readToTheEnd)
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
    const long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (size > static_cast<long>(MAX_BOOK_BYTES)) {
        std::fclose(file);
        printfLine("WARNING: %s is larger than %llu MB. Running without a book.", name.c_str(),
                   static_cast<unsigned long long>(MAX_BOOK_BYTES >> 20));
        book.bookEnabled = false;
        return;
    }
    if (book.entries.empty()) book.bookMoves.clear();  // no entry refers to them any more
    parseBook(book, file, size, name);
    std::fclose(file);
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
