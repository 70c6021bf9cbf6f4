#pragma once
// Runs the built executable (or any shell command) as a player's machine or CI
// would, and captures what it printed and how it ended, for the end-to-end tests.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

namespace bl::test {

struct ShellRun {
    int status = -1; // the exit status; -1 when it could not start or did not exit
    std::string out; // standard output, all of it
};

// `command` through the shell, read to its end.
inline ShellRun RunShell(const std::string& command) {
    ShellRun r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), p))
        r.out.append(buf.data(), n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The shell line that runs the executable with `args`: `prefix` goes before it
// (environment assignments), `redirect` after it (where standard error goes).
inline std::string BuslineCommand(const std::string& args, const std::string& prefix = "",
                                  const std::string& redirect = "") {
    return prefix + " " + std::string(BUSLINE_BUSLINE_EXE) + " " + args + " " + redirect;
}

// The executable with `args` (after `prefix`), standard error joined to its output.
inline ShellRun RunBusline(const std::string& args, const std::string& prefix = "") {
    return RunShell(BuslineCommand(args, prefix, "2>&1"));
}

// A whole file, or "" when there is none.
inline std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace bl::test
