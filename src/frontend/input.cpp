#include "frontend/input.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "board/output.h"

namespace {

constexpr std::size_t MAX_LINE_LENGTH = std::size_t{1} << 20;

}  // namespace

std::string readCommandLine() {
    while (true) {
        // A line beyond the longest any command needs is refused, and the rest of it is read
        // and dropped as it comes: it is never held whole, so no line can exhaust the memory.
        std::string line;
        bool tooLong = false;
        std::streambuf& input = *std::cin.rdbuf();
        int c;
        while ((c = input.sbumpc()) != EOF && c != '\n') {
            if (line.size() < MAX_LINE_LENGTH)
                line.push_back(static_cast<char>(c));
            else
                tooLong = true;
        }
        if (c == EOF && line.empty()) endProcess();
        if (tooLong) {
            printfLine("Error (line too long): ignored a line of more than %zu characters", MAX_LINE_LENGTH);
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
}

void endProcess() {
    std::fflush(stdout);
    std::_Exit(0);
}
