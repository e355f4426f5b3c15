// createBook on arbitrary text books. Whatever the text, a "book.bin" written must be one
// that the book reader takes as it is: an entry count equal to the records that follow, and
// nothing after the last record.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/position.h"
#include "book/createbook.h"
#include "support.h"

namespace {

std::string readWorkFile(const char* name) {
    std::string contents;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) return contents;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) contents.append(buffer, got);
    std::fclose(file);
    return contents;
}

std::uint64_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void requireWellFormedBook(const std::string& bytes) {
    const char* fault = nullptr;
    std::uint64_t records = 0;
    if (bytes.size() < 8) {
        fault = "no entry count";
    } else {
        std::size_t at = 8;
        while (at < bytes.size()) {
            if (bytes.size() - at < 9) { fault = "a record cut short"; break; }
            const std::size_t pairs = static_cast<unsigned char>(bytes[at + 8]);
            if (bytes.size() - at - 9 < pairs * 8) { fault = "a record cut short"; break; }
            at += 9 + pairs * 8;
            ++records;
        }
        if (!fault && littleEndian(bytes, 0, 8) != records) fault = "an entry count other than the records written";
    }
    if (!fault) return;
    std::fprintf(stderr, "book.bin has %s\n", fault);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (initFuzzEngine(), true);
    (void)ready;
    Position pos;
    std::remove("book.bin");
    writeWorkFile("text.book", asText(data, size));
    createBook(pos, "text.book");
    // A text that is no book writes none; the new book is never left beside the old one.
    if (std::FILE* unfinished = std::fopen("book.bin.new", "rb")) {
        std::fclose(unfinished);
        std::fprintf(stderr, "book.bin.new was left behind\n");
        std::abort();
    }
    if (std::FILE* written = std::fopen("book.bin", "rb")) {
        std::fclose(written);
        requireWellFormedBook(readWorkFile("book.bin"));
    }
    return 0;
}
