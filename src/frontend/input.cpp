#include "frontend/input.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

std::string readCommandLine() {
    std::string line;
    if (!std::getline(std::cin, line)) endProcess();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void endProcess() {
    std::fflush(stdout);
    std::_Exit(0);
}
