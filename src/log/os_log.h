#pragma once

#include <cstdint>

// Option bits: 1 master switch, 2 standard output, 4 the log file.
constexpr uint8_t kLogOn = 1;
constexpr uint8_t kLogConsole = 2;
constexpr uint8_t kLogFile = 4;
constexpr int kLogMessageMax = 2047;
constexpr const char* kLogFilePath = "./kestrix.log";

void OS_SetLogOption(uint8_t option);
uint8_t OS_GetLogOption();

// The one logging call of the library: printf-style, written as the option bits say.
void OS_OutputDebugString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends one timestamped entry to the log file. Called only by OS_OutputDebugString.
void OS_WriteLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
