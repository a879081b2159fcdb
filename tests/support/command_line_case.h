#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>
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

// An option a tool accepts, with values it takes (none for a switch).
struct AcceptedOption {
    std::string name;
    std::vector<std::string> values;
};

// The options every host tool shares; kxdemo accepts these and its picture options, kxplay these
// and its own, kxgtk kxplay's and its own.
inline std::vector<AcceptedOption> demoAcceptedOptions() {
    return {{"--width", {"320"}},       {"--height", {"240"}},      {"--frames", {"3"}},
            {"--fps", {"30"}},          {"--pts-rate", {"90000"}},  {"--seed", {"7"}},
            {"--fast", {}},             {"--no-faces", {}},         {"--no-vehicles", {}},
            {"--no-bodies", {}},        {"--no-goods", {}},         {"--no-motion", {}},
            {"--line-type", {"0"}},     {"--line-width", {"2"}},    {"--analysis-every", {"5"}},
            {"--interpolate", {}},      {"--label-style", {"15"}},  {"--stats", {}},
            {"--png", {"last.png"}},    {"--png-every", {"5", "frames"}},
            {"--log", {"3"}},           {"--text-scale", {"150"}},  {"--min-text", {"11"}}};
}

// What kxdemo adds to them.
inline std::vector<AcceptedOption> kxdemoAcceptedOptions() {
    std::vector<AcceptedOption> options = demoAcceptedOptions();
    options.insert(options.end(), {{"--write-metadata", {"scene.jsonl"}},
                                   {"--video-rect", {"160,0,960,720"}}, {"--letterbox", {}},
                                   {"--no-video-rect", {}}});
    return options;
}

inline std::vector<AcceptedOption> playAcceptedOptions() {
    std::vector<AcceptedOption> options = demoAcceptedOptions();
    options.insert(options.end(), {{"--video", {"clip.mp4"}},
                                   {"--metadata", {"scene.jsonl"}},
                                   {"--shapes", {"shapes.json"}},
                                   {"--metadata-lag", {"2"}},
                                   {"--pause-at", {"4"}},
                                   {"--pause-draws", {"3"}},
                                   {"--keep-aspect", {}},
                                   {"--hold", {}},
                                   {"--plain", {}}});
    return options;
}

inline std::vector<AcceptedOption> gtkAcceptedOptions() {
    std::vector<AcceptedOption> options = playAcceptedOptions();
    options.push_back({"--gles", {}});
    return options;
}

// The long option names a help text lists, each where a line of the list starts.
inline std::vector<std::string> optionsListedIn(const std::string& help) {
    std::vector<std::string> names;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  -", 0) != 0) continue;
        std::istringstream spellings(line.substr(2, line.find(' ', 2) - 2));
        for (std::string s; std::getline(spellings, s, ',');)
            if (s.rfind("--", 0) == 0) names.push_back(s);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The help of a tool lists exactly what it accepts: each option, with its values, gets past the
// parser (the word after it is what is refused), and the help names no other option.
template <class Run>
void expectHelpListsExactlyTheAcceptedOptions(Run run,
                                              const std::vector<AcceptedOption>& accepted) {
    const auto help = run(std::vector<std::string>{"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.output;
    std::vector<std::string> names = {"--help"};
    for (const AcceptedOption& option : accepted) {
        std::vector<std::string> args = {option.name};
        args.insert(args.end(), option.values.begin(), option.values.end());
        args.push_back("--no-such-thing");
        const auto r = run(args);
        EXPECT_EQ(r.exitCode, 2) << option.name << ": " << r.output;
        EXPECT_NE(r.output.find("unknown option --no-such-thing"), std::string::npos)
            << option.name << ": " << r.output;
        names.push_back(option.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(optionsListedIn(help.output), names) << help.output;
}
