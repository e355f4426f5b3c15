// Drives the real engine binary through its standard input and output, as an interface does.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct EngineProcess {
    int pid = -1;
    int toEngine = -1;      // write end of the engine's standard input
    int fromEngine = -1;    // read end of its standard output
    int errFromEngine = -1; // read end of its standard error
    std::string pending;    // bytes read but not yet returned as lines
    std::string errPending;
};

// Starts build/quillmoor in workDir (a fresh temporary directory when empty); a memoryLimit
// other than 0 caps its address space at that many bytes, as "ulimit -v" does. The engine's
// XDG_CONFIG_HOME is its working directory, so that no user's own settings reach a test;
// environment entries ("NAME=VALUE") are set for it after that.
EngineProcess startEngine(const std::string& workDir = "", std::size_t memoryLimit = 0,
                          const std::vector<std::string>& environment = {});
// A sanitized engine reserves terabytes of shadow memory: address-space limits cannot be tried on it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED_ENGINE = true;
#elif defined(__has_feature)
constexpr bool SANITIZED_ENGINE = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool SANITIZED_ENGINE = false;
#endif
void sendLine(EngineProcess& engine, const std::string& line);
// The next whole output line, or nothing when none arrives within the timeout.
std::optional<std::string> readLine(EngineProcess& engine,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Lines until one equals (or, with prefix, starts with) the marker, the marker included.
std::vector<std::string> readUntil(EngineProcess& engine, const std::string& marker, bool prefix = false,
                                   std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Sends "ping N" and returns every line before "pong N": all output the earlier lines caused.
std::vector<std::string> collectUntilPong(EngineProcess& engine,
                                          std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Closes the engine's input and waits for it to end, keeping its last output in pending and
// its standard error in errPending; the exit status, or -1 on a signal.
int finishEngine(EngineProcess& engine, std::chrono::milliseconds timeout = std::chrono::seconds(30));
// Everything the engine wrote to standard error so far.
std::string readStderr(EngineProcess& engine);
// Runs the engine once with the given input, returning its whole standard output.
std::string runEngine(const std::string& input, const std::string& workDir = "", int* status = nullptr);
// Everything one run of the engine wrote, and how it ended.
struct EngineRun {
    std::string out;
    std::string err;
    int status = -1;
};
// Runs the engine once in workDir (a fresh temporary directory when empty) with the given input,
// its address space capped at memoryLimit bytes when that is not 0, in that environment.
EngineRun runEngineFull(const std::string& input, const std::string& workDir = "", std::size_t memoryLimit = 0,
                        const std::vector<std::string>& environment = {});
// The text cut at its newlines; a last line without one counts too.
std::vector<std::string> splitLines(const std::string& text);
// A fresh directory holding a Quillmoor.cfg with these contents (none when empty).
std::string makeWorkDir(const std::string& config);
// An engine past the handshake ("xboard", "protover 2", "feature done=1"), started in a fresh
// directory with this configuration; the start-up lines are consumed.
EngineProcess startReadyEngine(const std::string& config = "hash_size = 16\n");
// Sends each line in turn.
void sendLines(EngineProcess& engine, const std::vector<std::string>& lines);
// A new empty temporary directory.
std::string makeTempDir();
void writeFile(const std::string& path, const std::string& contents);
