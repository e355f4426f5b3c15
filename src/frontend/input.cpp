#include "frontend/input.h"

#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <vector>

#include "board/fen.h"
#include "board/output.h"
#include "search/clock.h"

namespace {

constexpr std::size_t MAX_LINE_LENGTH = std::size_t{1} << 20;
constexpr std::size_t READ_CHUNK = 65536;
constexpr std::size_t READER_STACK = 256 * 1024;

enum class EntryKind { LINE, TOO_LONG, END };

struct Entry {
    EntryKind kind;
    std::string text;
};

// Bytes into lines. A line beyond the longest any command needs is refused, and the rest of it
// is dropped as it comes: it is never held whole, so no line can exhaust the memory.
struct LineAssembler {
    std::string line;
    bool tooLong = false;

    // True when c ended a line, which is then in entry.
    bool feed(char c, Entry& entry) {
        if (c != '\n') {
            if (line.size() < MAX_LINE_LENGTH)
                line.push_back(c);
            else
                tooLong = true;
            return false;
        }
        entry = finish();
        return true;
    }
    Entry finish() {
        Entry entry{tooLong ? EntryKind::TOO_LONG : EntryKind::LINE, std::move(line)};
        if (!entry.text.empty() && entry.text.back() == '\r') entry.text.pop_back();
        line.clear();
        tooLong = false;
        return entry;
    }
};

struct Reader {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Entry> queue;
    LineWatcher watcher;
    bool threaded = false;
    bool woken = false;
    bool holdAtEnd = false;  // the end of input is left to whoever reads
    std::string reportPrefix;  // of the line that refuses a line too long
    bool ended = false;      // the end of input was taken
    LineAssembler assembler;
};

// Never destroyed: the reader's thread may still run while the process exits.
Reader& reader() {
    static Reader* const shared = new Reader;
    return *shared;
}

// Whatever arrived in one read is queued at once, so that lines sent together are seen together.
void deliver(Reader& r, std::vector<Entry>& batch) {
    std::lock_guard<std::mutex> hold(r.lock);
    for (Entry& entry : batch) {
        if (r.watcher) {
            if (entry.kind == EntryKind::END) endProcess();
            if (entry.kind == EntryKind::LINE && !r.watcher(entry.text)) continue;
        }
        r.queue.push_back(std::move(entry));
    }
    r.arrived.notify_all();
}

void* readLoop(void*) {
    Reader& r = reader();
    std::vector<char> chunk(READ_CHUNK);
    std::vector<Entry> batch;
    while (true) {
        const ssize_t n = read(0, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        batch.clear();
        Entry entry;
        for (ssize_t i = 0; i < n; ++i)
            if (r.assembler.feed(chunk[i], entry)) batch.push_back(std::move(entry));
        if (n <= 0) {
            if (!r.assembler.line.empty() || r.assembler.tooLong) batch.push_back(r.assembler.finish());
            batch.push_back({EntryKind::END, {}});
        }
        deliver(r, batch);
        if (n <= 0) return nullptr;
    }
}

// Without the reader's thread: one entry read on the caller's thread.
Entry readDirect(Reader& r) {
    std::streambuf& input = *std::cin.rdbuf();
    Entry entry;
    int c;
    while ((c = input.sbumpc()) != EOF)
        if (r.assembler.feed(static_cast<char>(c), entry)) return entry;
    if (!r.assembler.line.empty() || r.assembler.tooLong) return r.assembler.finish();
    return {EntryKind::END, {}};
}

// A wait is cut into days at most, so that the deadline converts to the clock's ticks.
constexpr double LONGEST_WAIT = 86400;

// The next entry, waiting until the deadline (if any) at most; it stays queued when peeking.
std::optional<Entry> nextEntry(Reader& r, std::optional<double> deadline, bool peek) {
    std::unique_lock<std::mutex> hold(r.lock);
    if (r.threaded) {
        const bool timed = deadline.has_value();
        const double end = timed ? std::min(*deadline, nowSeconds() + LONGEST_WAIT) : 0;
        const auto until = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(end)));
        const auto ready = [&r, timed] { return !r.queue.empty() || (timed && r.woken); };
        if (timed)
            r.arrived.wait_until(hold, until, ready);
        else
            r.arrived.wait(hold, ready);
        if (timed && (r.woken || r.queue.empty())) {
            r.woken = false;
            return std::nullopt;
        }
    } else if (r.queue.empty()) {
        r.queue.push_back(readDirect(r));
    }
    Entry entry = peek ? r.queue.front() : std::move(r.queue.front());
    if (!peek) r.queue.pop_front();
    return entry;
}

std::optional<std::string> takeLine(std::optional<double> deadline) {
    Reader& r = reader();
    while (true) {
        std::optional<Entry> entry = nextEntry(r, deadline, false);
        if (!entry) return std::nullopt;
        if (entry->kind == EntryKind::END) {
            const std::lock_guard<std::mutex> hold(r.lock);
            if (!r.holdAtEnd) endProcess();
            r.ended = true;  // no line follows: the next timed reads just wait
            return std::nullopt;
        }
        if (entry->kind == EntryKind::LINE) return std::move(entry->text);
        printLine(r.reportPrefix + "Error (line too long): ignored a line of more than " +
                  std::to_string(MAX_LINE_LENGTH) + " characters");
    }
}

}  // namespace

void startInputReader() {
    Reader& r = reader();
    // A thread's first allocation would otherwise reserve an arena of its own (64 MB of
    // address space): the reader's few lines must not cost the tables their room under a tight
    // memory limit.
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return;
    pthread_attr_setstacksize(&attributes, READER_STACK);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    std::lock_guard<std::mutex> hold(r.lock);
    r.threaded = pthread_create(&thread, &attributes, readLoop, nullptr) == 0;
    pthread_attr_destroy(&attributes);
}

std::string readCommandLine() {
    std::optional<std::string> line = takeLine(std::nullopt);
    if (!line) endProcess();  // the end of input, held: no line will ever come
    return std::move(*line);
}

std::optional<std::string> readCommandLineUntil(double deadline) { return takeLine(deadline); }

void wakeLineWait() {
    Reader& r = reader();
    std::lock_guard<std::mutex> hold(r.lock);
    r.woken = true;
    r.arrived.notify_all();
}

bool firstLineIs(std::string_view text) {
    Reader& r = reader();
    const Entry first = *nextEntry(r, std::nullopt, true);
    // white space around the word does not count
    const std::vector<std::string_view> words = splitWords(first.text);
    if (first.kind != EntryKind::LINE || words.size() != 1 || words[0] != text) return false;
    nextEntry(r, std::nullopt, false);
    return true;
}

void holdAtInputEnd() {
    Reader& r = reader();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.holdAtEnd = true;
}

void prefixInputReports(std::string_view prefix) {
    Reader& r = reader();
    const std::lock_guard<std::mutex> hold(r.lock);
    r.reportPrefix = prefix;
}

bool inputEnded() {
    Reader& r = reader();
    const std::lock_guard<std::mutex> hold(r.lock);
    return r.ended;
}

void watchInput(LineWatcher watcher) {
    Reader& r = reader();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.threaded) r.watcher = std::move(watcher);
}

void endInputWatch() {
    Reader& r = reader();
    std::lock_guard<std::mutex> hold(r.lock);
    r.watcher = nullptr;
}

void endProcess() {
    std::fflush(stdout);
    std::_Exit(0);
}
