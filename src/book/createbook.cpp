#include "book/createbook.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "board/fen.h"
#include "board/output.h"
#include "board/position.h"
#include "notation/notation.h"

namespace {

constexpr std::size_t MAX_BOOK_MOVES = 255;  // the record's move count is one byte
constexpr std::size_t MIN_TOKEN_LENGTH = 6;  // four move characters, "{", the closing character
constexpr std::string_view END_LINE = "#END#";
constexpr const char* BOOK = "book.bin";
constexpr const char* NEW_BOOK = "book.bin.new";  // beside the book, so that renaming replaces it

using Bytes = std::vector<unsigned char>;

void appendLittleEndian(Bytes& bytes, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void writeLittleEndian(std::FILE* file, std::uint64_t value, int size) {
    Bytes bytes;
    appendLittleEndian(bytes, value, size);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
}

// The whole text file; false when it cannot be opened or read (a directory, for one).
bool readTextFile(const std::string& name, std::string& text) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
}

// Lines of a text held in memory; a carriage return before a line feed belongs to the line end.
struct TextLines {
    std::string_view text;
    std::size_t at = 0;
    bool next(std::string_view& line) {
        if (at >= text.size()) return false;
        std::size_t end = text.find('\n', at);
        const bool hasFeed = end != std::string_view::npos;
        if (!hasFeed) end = text.size();
        line = text.substr(at, end - at);
        if (hasFeed && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = hasFeed ? end + 1 : end;
        return true;
    }
};

void reportIllegalMove(const Position& pos, std::string_view moveText, std::string_view positionLine) {
    printLine("ERROR: move in opening book not legal." + std::string(moveText));
    printBoard(pos);
    printLine(positionLine);
}

// One token, "e2e4{12}" or "e7e8q{3}", as its move in the current position and its weight.
// A token too short to hold a move and a weight is reported as an illegal move and stored
// as move 0 with weight 0.
void appendPair(Position& pos, Bytes& record, std::string_view token, std::string_view positionLine) {
    Move move = NO_MOVE;
    int weight = 0;
    std::string_view moveText = token;
    if (token.size() >= MIN_TOKEN_LENGTH) {
        const std::size_t weightStart = token[4] == '{' ? 5 : 6;
        const std::size_t weightEnd = token.size() - 1;
        moveText = token.substr(0, weightStart - 1);
        if (weightStart < weightEnd) weight = readLenientInt(token.substr(weightStart, weightEnd - weightStart));
        move = parseMove(pos, moveText);
    }
    if (move == NO_MOVE) reportIllegalMove(pos, moveText, positionLine);
    appendLittleEndian(record, move, 4);
    appendLittleEndian(record, static_cast<std::uint32_t>(weight), 4);
}

// The record of the position now on the board: key, move count, then the pairs.
Bytes makeRecord(Position& pos, std::string_view movesLine, std::string_view positionLine) {
    std::vector<std::string_view> tokens = splitWords(movesLine);
    const bool tooMany = tokens.size() > MAX_BOOK_MOVES;
    if (tooMany) tokens.resize(MAX_BOOK_MOVES);
    Bytes record;
    appendLittleEndian(record, pos.hash, 8);
    record.push_back(static_cast<unsigned char>(tokens.size()));
    for (std::string_view token : tokens) appendPair(pos, record, token, positionLine);
    if (tooMany)
        printLine("WARNING: more than 255 moves in opening book, the first 255 kept for " +
                  std::string(positionLine));
    return record;
}

void bookNotCreated(const std::string& reason) {
    printLine("failed to create book.bin: " + reason + ". book.bin is left as it was.");
}

std::uint64_t countLineFeeds(std::string_view text) {
    std::uint64_t feeds = 0;
    for (char c : text) feeds += c == '\n';
    return feeds;
}

}  // namespace

bool createBook(Position& pos, const std::string& textBookName) {
    bool setUp = false;
    std::string text;
    if (!readTextFile(textBookName, text)) {
        printLine("failed to open beowolf book");
        return setUp;
    }
    // The new book is written beside the old one and takes its place only when complete, so
    // that a failure at any point leaves the old book as it was.
    std::FILE* out = std::fopen(NEW_BOOK, "wb");
    if (out == nullptr) {
        bookNotCreated(std::string("cannot open ") + NEW_BOOK + " (" + std::strerror(errno) + ")");
        return setUp;
    }
    const std::uint64_t declared = countLineFeeds(text) / 2;
    writeLittleEndian(out, declared, 8);

    std::uint64_t written = 0;
    bool endReached = false;
    TextLines lines{text};
    std::string_view positionLine, movesLine;
    while (lines.next(positionLine) && !(endReached = positionLine == END_LINE)) {
        // A position without its moves line (the text ends, or "#END#" comes) ends the book.
        if (!lines.next(movesLine) || (endReached = movesLine == END_LINE)) break;
        if (!setBoardFromFEN(pos, std::string(positionLine) + " 0 1")) {
            printLine("ERROR: position in opening book not legal." + std::string(positionLine));
            continue;
        }
        setUp = true;
        const Bytes record = makeRecord(pos, movesLine, positionLine);
        std::fwrite(record.data(), 1, record.size(), out);
        ++written;
    }
    // A text that breaks the pairs-and-"#END#" format has a line count that disagrees with
    // the records: the count must be the records' own, or the reader would misread the file.
    if (written != declared) {
        std::fseek(out, 0, SEEK_SET);
        writeLittleEndian(out, written, 8);
    }
    const bool writeFailed = std::fflush(out) != 0 || std::ferror(out) != 0;
    const int writeError = errno;
    const bool closeFailed = std::fclose(out) != 0;
    const int closeError = errno;
    // Not a single position and no end line: the text is no book (some other file named by mistake).
    if (written == 0 && !endReached) {
        std::remove(NEW_BOOK);
        bookNotCreated("no book positions in " + textBookName);
        return setUp;
    }
    if (writeFailed || closeFailed) {
        std::remove(NEW_BOOK);
        bookNotCreated(std::string("cannot write ") + NEW_BOOK + " (" +
                       std::strerror(writeFailed ? writeError : closeError) + ")");
        return setUp;
    }
    if (std::rename(NEW_BOOK, BOOK) != 0) {
        const int renameError = errno;
        std::remove(NEW_BOOK);
        bookNotCreated(std::string("cannot rename ") + NEW_BOOK + " to " + BOOK + " (" + std::strerror(renameError) +
                       ")");
        return setUp;
    }
    printLine("done");
    return setUp;
}
