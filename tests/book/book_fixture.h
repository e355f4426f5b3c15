// Shared by the book tests: a fresh working directory holding book.bin, the engine's tables,
// and "book.bin" bytes built and read back independently of the engine's own code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "board/position.h"
#include "book/book.h"
#include "support/engine_records.h"
#include "movegen/attacks.h"
#include "support/engine_process.h"

// Little-endian bytes of a value.
inline std::string littleEndian(std::uint64_t value, int size) {
    std::string bytes;
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

struct BookRecord {
    std::uint64_t key = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // move, weight
};

// One record as the file lays it out.
inline std::string recordBytes(const BookRecord& record) {
    std::string bytes = littleEndian(record.key, 8) + static_cast<char>(record.pairs.size());
    for (auto [move, weight] : record.pairs) bytes += littleEndian(move, 4) + littleEndian(weight, 4);
    return bytes;
}

inline std::string bookBytes(std::uint64_t count, const std::vector<BookRecord>& records) {
    std::string bytes = littleEndian(count, 8);
    for (const BookRecord& record : records) bytes += recordBytes(record);
    return bytes;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A book file read back strictly: exact is set only when the entry count equals the records
// and nothing is left over.
struct ParsedBook {
    std::uint64_t count = 0;
    std::vector<BookRecord> records;
    bool exact = false;
};

inline ParsedBook parseBookBytes(const std::string& bytes) {
    ParsedBook parsed;
    auto read = [&](std::size_t at, int size) {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    if (bytes.size() < 8) return parsed;
    parsed.count = read(0, 8);
    std::size_t at = 8;
    while (bytes.size() - at >= 9) {
        BookRecord record;
        record.key = read(at, 8);
        const std::size_t n = static_cast<unsigned char>(bytes[at + 8]);
        at += 9;
        if (bytes.size() - at < 8 * n) return parsed;
        for (std::size_t i = 0; i < n; ++i, at += 8)
            record.pairs.emplace_back(static_cast<std::uint32_t>(read(at, 4)), static_cast<std::uint32_t>(read(at + 4, 4)));
        parsed.records.push_back(record);
    }
    parsed.exact = at == bytes.size() && parsed.count == parsed.records.size();
    return parsed;
}

// Runs each test in its own empty directory, with the tables built and an empty, enabled book.
class BookDirTest : public EngineRecords {
protected:
    void SetUp() override {
        previousDir = std::filesystem::current_path();
        dir = makeTempDir();
        std::filesystem::current_path(dir);
        setInitialPosition(pos);
    }
    void TearDown() override {
        std::filesystem::current_path(previousDir);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path previousDir;
    std::string dir;
};
