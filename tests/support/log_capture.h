#pragma once

#include <string>
#include <vector>

// Turns console logging on and collects the messages written to standard output meanwhile.
// Restores standard output and the previous option when stopped or destroyed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The messages logged so far, each without the "[KXLIB] " tag and the console's extra line feed.
    std::vector<std::string> stop();

private:
    int savedStdout_ = -1;
    int file_ = -1;
    unsigned char savedOption_ = 0;
    bool stopped_ = false;
};
