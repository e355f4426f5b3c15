// readConfig on arbitrary "Quillmoor.cfg" contents. A fatal line ends the process with status
// 1, which is the reader's answer, not a fault: each input is first read in a child process,
// and only an input the child read to its end without exiting is read again in this process,
// where the fuzzer sees its coverage. Any other end of the child (a signal, a sanitizer report)
// is a finding.
#include <sanitizer/common_interface_defs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "frontend/config.h"
#include "support.h"

namespace {

constexpr int SANITIZER_REPORT = 86;  // the child's status after a sanitizer report

void exitAfterSanitizerReport() { _exit(SANITIZER_REPORT); }
// Runs in the child when readConfig calls exit: ends it before the fuzzer's own exit handler,
// which would take the exit for a fault of the target.
void exitQuietly() { _exit(1); }

// The child's way through readConfig: 0 when it returned, 1 when a fatal line ended it.
int readInChild() {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) {
        __sanitizer_set_death_callback(exitAfterSanitizerReport);
        std::atexit(exitQuietly);
        Settings settings;
        readConfig(settings);
        _exit(0);
    }
    int status = 0;
    // The fuzzer's own timer signal may interrupt the wait.
    while (waitpid(child, &status, 0) != child)
        if (errno != EINTR) std::abort();
    if (WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)) return WEXITSTATUS(status);
    std::fprintf(stderr, "readConfig ended the process abnormally (status 0x%x)\n", status);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (initFuzzEngine(), true);
    (void)ready;
    writeWorkFile(configFileName.c_str(), asText(data, size));
    Settings settings;
    if (readInChild() == 0) readConfig(settings);
    return 0;
}
