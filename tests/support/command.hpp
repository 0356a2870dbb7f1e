// A program run through the shell by a test: all it printed, standard error with the rest, and
// how it ended.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kickback {

struct CommandOutcome {
    int exitCode = -1;  // -1: it could not be started, or it did not exit of itself
    std::string output;
};

inline CommandOutcome RunCommand(const std::string& command) {
    CommandOutcome o;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return o;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        o.output.append(buf, n);
    const int status = ::pclose(p);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

}  // namespace kickback
