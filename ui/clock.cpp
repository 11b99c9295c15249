// Dates, times and small system queries.
#include <cstdio>
#include <ctime>

#include <sys/utsname.h>
#include <unistd.h>

#include "ui/files.h"
#include "ui/ui.h"

namespace ui {

namespace {
// Supplies the date and time, either from the system's local clock or from one fixed value shared
// by the whole process, plus host and system names. Every date and time function here goes through
// Now, so setting the fixed clock changes them all together.
DateTime& fixedClock() {
    static DateTime t;
    return t;
}
}  // namespace

DateTime Now() {
    // Year 0 marks the clock as not fixed, so setting a time with year 0 returns to the system
    // clock.
    if (fixedClock().year != 0) return fixedClock();
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void SetFixedClock(const DateTime& t) { fixedClock() = t; }

std::string DateStr() {
    DateTime t = Now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
    return buf;
}

std::string TimeStr() {
    DateTime t = Now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return buf;
}

std::string ComputerName() {
    char buf[256] = {};
    // The last byte of the zeroed buffer is held back, so a truncated name still ends in a null.
    if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
    return buf;
}

std::string LayerVersionText() { return "veldo ui 1.0"; }

std::string OSVersionText() {
    struct utsname u {};
    if (uname(&u) != 0) return LayerVersionText() + ", Linux";
    return LayerVersionText() + ", " + u.sysname + " " + u.release;
}

}  // namespace ui

namespace ui {

// Reads the clock separately from GetSystemTime, so a pair of calls around midnight can straddle
// two days; Now gives both from one instant.
int GetSystemDate(int& month, int& day, int& year) {
    DateTime t = Now();
    month = t.month;
    day = t.day;
    year = t.year;
    return 0;
}

int GetSystemTime(int& hours, int& minutes, int& seconds) {
    DateTime t = Now();
    hours = t.hour;
    minutes = t.minute;
    seconds = t.second;
    return 0;
}

}  // namespace ui
