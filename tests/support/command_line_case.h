#pragma once

#include <ostream>
#include <string>
#include <vector>

// One row of a host program's command-line table: the arguments, the exit code, and a piece of
// what the program must say.
struct CommandLineCase {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
};

inline void PrintTo(const CommandLineCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << a << ' ';
}
