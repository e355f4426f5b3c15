/*
 * Runs the engine binary as a child process and lets tests talk to it line by line over pipes.
 * startEngine forks and connects the three standard streams, sendLine and readLine carry the
 * dialogue, and finishEngine closes the input, waits for the exit and releases the pipes. Output
 * that has been read but not yet handed out collects in the pending buffers of EngineProcess, so
 * these outlive the pipes and can be examined after finishEngine. The run functions wrap the whole
 * sequence for tests that need no dialogue.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll treats a negative timeout as an endless wait.
int remainingMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Removes the first complete line and leaves the rest: "ab\ncd" gives "ab" and keeps "cd" until
// its newline arrives.
std::optional<std::string> takeLine(std::string& pending) {
    const auto newline = pending.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    std::string line = pending.substr(0, newline);
    pending.erase(0, newline + 1);
    return line;
}

// This process's environment with XDG_CONFIG_HOME set to dir and then the given entries set.
std::vector<std::string> engineEnvironment(const std::string& dir, const std::vector<std::string>& settings) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    auto set = [&entries](const std::string& setting) {
        // The name keeps its '=', so replacing one variable leaves others whose names merely begin
        // the same way. Settings must have the form NAME=value.
        const std::string name = setting.substr(0, setting.find('=') + 1);
        std::erase_if(entries, [&name](const std::string& entry) { return entry.rfind(name, 0) == 0; });
        entries.push_back(setting);
    };
    set("XDG_CONFIG_HOME=" + dir);
    // Applied after XDG_CONFIG_HOME, so a caller's entry can override it, and the last of two
    // equal names wins.
    for (const std::string& setting : settings) set(setting);
    return entries;
}

}  // namespace

std::string makeTempDir() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array. The
    // directory is not removed here.
    char pattern[] = "/tmp/quillmoor-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

// The directory serves as both working directory and XDG_CONFIG_HOME; an empty workDir gets a
// fresh temporary one. A memoryLimit of 0 means no limit.
EngineProcess startEngine(const std::string& workDir, std::size_t memoryLimit,
                          const std::vector<std::string>& environment) {
    const std::string dir = workDir.empty() ? makeTempDir() : workDir;
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    // Without this, writing to an engine that has already ended would kill the test process; now
    // write fails and sendLine returns.
    signal(SIGPIPE, SIG_IGN);
    // Made before the fork: the child of a process with threads may only call what is safe there.
    const std::vector<std::string> childEntries = engineEnvironment(dir, environment);
    // These pointers refer to the strings in childEntries, which must stay unchanged until the
    // exec.
    std::vector<char*> childEnvironment;
    for (const std::string& entry : childEntries) childEnvironment.push_back(const_cast<char*>(entry.c_str()));
    childEnvironment.push_back(nullptr);
    const int pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must drop its copy of in[1] too, or its own open write end would keep it from
        // ever seeing end of input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(127);
        const rlimit limit{memoryLimit, memoryLimit};
        if (memoryLimit != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        execle(QUILLMOOR_BINARY, QUILLMOOR_BINARY, static_cast<char*>(nullptr), childEnvironment.data());
        // Reached only when execle fails. _exit skips the stdio buffers copied from the parent,
        // which would otherwise be flushed twice.
        _exit(127);
    }
    // The parent gives up the child's ends, so that reading the engine's output reaches end of
    // file once the engine has ended.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    EngineProcess engine;
    engine.pid = pid;
    engine.toEngine = in[1];
    engine.fromEngine = out[0];
    engine.errFromEngine = err[0];
    // Lets readStderr take what is there and stop instead of waiting for more.
    fcntl(engine.errFromEngine, F_SETFL, O_NONBLOCK);
    return engine;
}

void sendLine(EngineProcess& engine, const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // write may accept only part of the text, so the loop continues from done.
        const ssize_t n = write(engine.toEngine, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> readLine(EngineProcess& engine, std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so output arriving in many small pieces cannot stretch the
    // timeout. A line already buffered is returned even with a timeout of 0.
    const auto end = Clock::now() + timeout;
    while (true) {
        if (auto line = takeLine(engine.pending)) return line;
        pollfd fd{engine.fromEngine, POLLIN, 0};
        if (poll(&fd, 1, remainingMs(end)) <= 0) return std::nullopt;
        char buffer[4096];
        const ssize_t n = read(engine.fromEngine, buffer, sizeof buffer);
        if (n <= 0) return std::nullopt;
        engine.pending.append(buffer, static_cast<std::size_t>(n));
    }
}

// The matching line is included in the result. On timeout or end of output the lines so far are
// returned, so a caller must look at the last one to know whether the marker came.
std::vector<std::string> readUntil(EngineProcess& engine, const std::string& marker, bool prefix,
                                   std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    std::vector<std::string> lines;
    while (auto line = readLine(engine, std::chrono::milliseconds(remainingMs(end)))) {
        lines.push_back(*line);
        if (prefix ? line->rfind(marker, 0) == 0 : *line == marker) break;
    }
    return lines;
}

std::vector<std::string> collectUntilPong(EngineProcess& engine, std::chrono::milliseconds timeout) {
    static int counter = 0;
    // A new token for each call (1001, 1002, ...) keeps a late pong from an earlier call from
    // ending this one.
    const std::string token = std::to_string(++counter + 1000);
    sendLine(engine, "ping " + token);
    auto lines = readUntil(engine, "pong " + token, false, timeout);
    if (!lines.empty() && lines.back() == "pong " + token) lines.pop_back();
    return lines;
}

// Returns everything collected since the start, not just the new part, because errPending is not
// emptied.
std::string readStderr(EngineProcess& engine) {
    char buffer[4096];
    while (true) {
        const ssize_t n = read(engine.errFromEngine, buffer, sizeof buffer);
        if (n <= 0) break;
        engine.errPending.append(buffer, static_cast<std::size_t>(n));
    }
    return engine.errPending;
}

int finishEngine(EngineProcess& engine, std::chrono::milliseconds timeout) {
    if (engine.toEngine >= 0) close(engine.toEngine);
    // Marks the input as closed, so a repeated call does not close a descriptor number that may
    // have been reused.
    engine.toEngine = -1;
    const auto end = Clock::now() + timeout;
    int status = 0;
    while (true) {
        const int done = waitpid(engine.pid, &status, WNOHANG);
        if (done == engine.pid) break;
        if (remainingMs(end) == 0) {
            // After the kill the blocking waitpid reaps the child. Death by signal is not a normal
            // exit, so the result is then -1.
            kill(engine.pid, SIGKILL);
            waitpid(engine.pid, &status, 0);
            break;
        }
        // Drain output so the engine never blocks on a full pipe while ending.
        char buffer[4096];
        pollfd fd{engine.fromEngine, POLLIN, 0};
        // The 10 ms wait also paces the checks for the exit while the engine is quiet.
        if (poll(&fd, 1, 10) > 0) {
            const ssize_t n = read(engine.fromEngine, buffer, sizeof buffer);
            if (n > 0) engine.pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // The engine has ended: keep whatever it wrote last, then release the pipes.
    char buffer[4096];
    ssize_t n;
    while ((n = read(engine.fromEngine, buffer, sizeof buffer)) > 0) engine.pending.append(buffer, static_cast<std::size_t>(n));
    readStderr(engine);
    close(engine.fromEngine);
    close(engine.errFromEngine);
    engine.fromEngine = engine.errFromEngine = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string runEngine(const std::string& input, const std::string& workDir, int* status) {
    EngineProcess engine = startEngine(workDir);
    // sendLine adds a newline, so one trailing newline is removed first: "a\nb\n" goes out
    // unchanged. Empty input sends one blank line.
    sendLine(engine, input.empty() || input.back() != '\n' ? input : input.substr(0, input.size() - 1));
    const int code = finishEngine(engine);
    if (status) *status = code;
    return engine.pending;
}

EngineRun runEngineFull(const std::string& input, const std::string& workDir, std::size_t memoryLimit,
                        const std::vector<std::string>& environment) {
    EngineProcess engine = startEngine(workDir, memoryLimit, environment);
    sendLine(engine, input.empty() || input.back() != '\n' ? input : input.substr(0, input.size() - 1));
    EngineRun run;
    run.status = finishEngine(engine);
    run.out = engine.pending;
    run.err = engine.errPending;
    return run;
}

// A final newline adds no empty element, but blank lines inside count: "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto newline = text.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, newline - start));
        start = newline + 1;
    }
    return lines;
}

std::string makeWorkDir(const std::string& config) {
    const std::string dir = makeTempDir();
    // startEngine makes this directory the engine's working directory. An empty config writes no
    // file at all.
    if (!config.empty()) writeFile(dir + "/Quillmoor.cfg", config);
    return dir;
}

EngineProcess startReadyEngine(const std::string& config) {
    EngineProcess engine = startEngine(makeWorkDir(config));
    sendLines(engine, {"xboard", "protover 2"});
    // Drops the replies to the handshake, so that a test's first read starts after them.
    readUntil(engine, "feature done=1");
    return engine;
}

void sendLines(EngineProcess& engine, const std::vector<std::string>& lines) {
    for (const auto& line : lines) sendLine(engine, line);
}
