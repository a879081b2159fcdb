/*
 * Reads a time strictly from left to right and turns it into seconds since 1970. One index runs
 * through the whole text: number and expect move it past what they accept and may leave it part
 * way when they fail, so parseUtcTime gives up at the first failure. The result is written once
 * the whole text has fitted.
 */
#include "utc_time.h"

#include <cstdint>

namespace kxfeed {

namespace {

// Reads exactly `digits` decimal digits at `at`.
bool number(const std::string& text, size_t& at, int digits, int& value) {
    value = 0;
    for (int i = 0; i < digits; ++i, ++at) {
        if (at >= text.size() || text[at] < '0' || text[at] > '9') return false;
        value = value * 10 + (text[at] - '0');
    }
    return true;
}

bool expect(const std::string& text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the year before, which puts the leap day last.
    // 1970-01-01 becomes y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 -
    // 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

}  // namespace

bool parseUtcTime(const std::string& text, double& seconds) {
    size_t at = 0;
    int year, month, day, hour, minute, second;
    if (!number(text, at, 4, year) || !expect(text, at, '-') || !number(text, at, 2, month) ||
        !expect(text, at, '-') || !number(text, at, 2, day) || !expect(text, at, 'T') ||
        !number(text, at, 2, hour) || !expect(text, at, ':') || !number(text, at, 2, minute) ||
        !expect(text, at, ':') || !number(text, at, 2, second)) {
        return false;
    }
    // Second 60 lets a leap second through; 23:59:60 comes out equal to the midnight after it.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    double fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        double scale = 0.1;
        const size_t first = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10) {
            fraction += (text[at] - '0') * scale;
        }
        // A point must be followed by at least one digit.
        if (at == first) return false;
    }
    int offsetMinutes = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const int sign = text[at++] == '-' ? -1 : 1;
        int oh, om;
        if (!number(text, at, 2, oh) || !expect(text, at, ':') || !number(text, at, 2, om)) {
            return false;
        }
        // The offset is taken off below to reach UTC: 12:00 at +02:00 gives 120 minutes and so
        // 10:00.
        offsetMinutes = sign * (oh * 60 + om);
    }
    if (at != text.size()) return false;
    const int64_t days = daysFromCivil(year, month, day);
    seconds = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second -
                                  offsetMinutes * 60) +
              fraction;
    return true;
}

}  // namespace kxfeed
