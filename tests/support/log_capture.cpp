/*
 * Sends standard output to a temporary file while console logging is on, then restores both and
 * splits the text into messages.
 */
#include "log_capture.h"

#include "log/os_log.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

LogCapture::LogCapture() {
    // Text buffered earlier must go to the real output, not into the capture.
    fflush(stdout);
    savedOption_ = OS_GetLogOption();
    char path[] = "/tmp/kestrix-log-XXXXXX";
    file_ = mkstemp(path);
    // The unlinked file lives until its descriptor closes, so none is left behind.
    unlink(path);
    savedStdout_ = dup(STDOUT_FILENO);
    dup2(file_, STDOUT_FILENO);
    OS_SetLogOption(kLogOn | kLogConsole);
}

LogCapture::~LogCapture() { stop(); }

std::vector<std::string> LogCapture::stop() {
    std::vector<std::string> messages;
    // Only the first call returns messages; a later one, such as the destructor's, gets an empty
    // list.
    if (stopped_) return messages;
    stopped_ = true;
    OS_SetLogOption(savedOption_);
    // Flushed before the descriptor is restored, or buffered log lines would miss the file.
    fflush(stdout);
    dup2(savedStdout_, STDOUT_FILENO);
    close(savedStdout_);

    std::string text;
    char chunk[4096];
    lseek(file_, 0, SEEK_SET);
    for (ssize_t n; (n = read(file_, chunk, sizeof chunk)) > 0;) text.append(chunk, n);
    close(file_);

    // Each console line is "[KXLIB] " + message + "\n".
    const std::string tag = "[KXLIB] ";
    size_t at = text.find(tag);
    while (at != std::string::npos) {
        const size_t from = at + tag.size();
        const size_t next = text.find(tag, from);
        std::string message = text.substr(from, next == std::string::npos ? std::string::npos
                                                                           : next - from);
        // Removes just the newline the console adds, so a message keeps its own.
        if (!message.empty() && message.back() == '\n') message.pop_back();
        messages.push_back(message);
        at = next;
    }
    return messages;
}
