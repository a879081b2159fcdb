// kxdemo: a video player's integration of libkestrix, reduced to its bones. It links the library
// through kestrix.h alone, like any host.
#include "demo_options.h"
#include "demo_run.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    DemoOptions options;
    std::string message;
    switch (parseDemoOptions(argc, argv, options, message)) {
        case ParseOutcome::Help:
            std::fputs(demoUsage(argv[0]).c_str(), stdout);
            return 0;
        case ParseOutcome::Error:
            std::fprintf(stderr, "kxdemo: %s\n", message.c_str());
            return 2;
        case ParseOutcome::Run: break;
    }
    try {
        return runDemo(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kxdemo: %s\n", e.what());
        return 1;
    }
}
