/*
 * Turns text files of numbers, and lists of file names, into arrays, passing over lines that do
 * not fit the kind of file. Each reader completes the path first and then gives ScanLines a
 * callback; ScanLines opens the file, feeds it line by line and closes it, while the callback
 * parses, counts or stores and returns false to stop at a limit. Counting and reading share the
 * same line parsers, so they agree on what a data line is. A file that cannot be opened or read,
 * or holds no usable line, is reported to the user and gives -1.
 */
#include "datafiles/datafile.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>
#include <string_view>

#include "datafiles/paths.h"
#include "model/error_log.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

// Plain comparison does not depend on the locale and, unlike std::isdigit, is well defined for
// negative char values, which bytes above 127 can be.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Reads a decimal number (optional sign, digits with an optional point, an optional exponent)
// at `pos`; on success advances `pos` past it.
bool ReadNumber(std::string_view s, size_t& pos, double& value) {
    // Scanning moves `i` and leaves `pos` alone until the number is accepted, so a failed read
    // changes neither `pos` nor `value`.
    size_t i = pos;
    bool negative = false;
    // The sign is taken off here because std::from_chars does not accept a leading plus; it is put
    // back on the magnitude at the end.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t mantissaStart = i;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" are numbers, but
    // "." or a lone sign is not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // An exponent counts only when a digit follows, so "12e" is read as 12 with `pos` left on
        // the "e", where ParseTwoColumnLine then finds no blank and rejects the line.
        if (j < s.size() && IsDigit(s[j])) {
            while (j < s.size() && IsDigit(s[j])) ++j;
            i = j;
        }
    }
    double magnitude = 0.0;
    // std::from_chars expects a point as decimal sign in every locale, so files read the same
    // whatever the regional settings.
    const auto result = std::from_chars(s.data() + mantissaStart, s.data() + i, magnitude, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the range of a double: too small becomes 0, too large the largest value.
        const std::string_view text = s.substr(mantissaStart, i - mantissaStart);
        // The error code is the same for overflow and underflow, so the text has to tell them
        // apart: "1e-400" has a minus after the "e" and becomes 0, while "1e400" becomes the
        // largest double.
        const size_t e = text.find_first_of("eE");
        const bool negativeExponent = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
        const bool zeroIntegerPart = text.find_first_not_of("0") == text.find('.');
        magnitude = negativeExponent || zeroIntegerPart ? 0.0 : std::numeric_limits<double>::max();
    } else if (result.ec != std::errc()) {
        return false;
    }
    value = negative ? -magnitude : magnitude;
    pos = i;
    return true;
}

size_t SkipBlanks(std::string_view s, size_t pos) {
    while (pos < s.size() && IsBlankOrTab(s[pos])) ++pos;
    return pos;
}

bool IsOneColumnKind(int fileKind) { return fileKind == FILEKIND_BATCH_VALUES; }

// A line naming a file of a file-name list: "file:" in any case at the first character.
bool IsFileNameLine(const std::string& line) { return ui::FindPattern(line, 0, 5, "file:", false, false) == 0; }

// Relies on IsFileNameLine having accepted the line, which guarantees a colon. Only spaces after
// it are dropped: "File:  a.dat" gives "a.dat", and anything after the name stays part of it.
std::string NameOfFileNameLine(const std::string& line) {
    size_t pos = line.find(':') + 1;
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return line.substr(pos);
}

// Characters read of a line of a file-name list: "file:", blanks and a name of up to
// DATAFILE_LINE_LENGTH characters fit; a line that fills it holds a name too long.
constexpr int kNameLineLength = 1024;

std::string FileErrorText() { return ui::GetFmtIOErrorString(ui::GetFmtIOError()); }

enum class ScanResult { Ok, OpenError, ReadError };

// Opens `path` and hands every line to `take` until the file ends, a read fails or `take`
// returns false (a limit reached).
ScanResult ScanLines(const std::string& path, const std::function<bool(const std::string&)>& take,
                     std::string& errorText, int maxChars = DATAFILE_LINE_LENGTH) {
    // The file is closed on the one path after a successful open, so callbacks need only return
    // false to stop and must not throw.
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        errorText = FileErrorText();
        return ScanResult::OpenError;
    }
    std::string line;
    int n = 0;
    while ((n = ui::ReadLine(file, line, maxChars)) >= 0)
        if (!take(line)) break;
    // Of the negative results only -1 is a read failure; the others end the loop as a normal end
    // of file. A stop by `take` leaves `n` at zero or more and so counts as Ok. The error text is
    // fetched before the file is closed, so that closing cannot replace it.
    if (n == -1) errorText = FileErrorText();
    ui::CloseFile(file);
    return n == -1 ? ScanResult::ReadError : ScanResult::Ok;
}

std::string Cut261(std::string text) {
    if (text.size() > 261) text.resize(261);
    return text;
}

}  // namespace

int MakeFullPath(std::string& path, int fileKind) {
    if (!path.empty()) CheckVELDOPaths(&path, nullptr, path, fileKind);
    return 0;
}

bool ParseOneColumnLine(const std::string& line, double& x) {
    size_t pos = SkipBlanks(line, 0);
    return ReadNumber(line, pos, x);
}

bool ParseTwoColumnLine(const std::string& line, double& x, double& y) {
    size_t pos = SkipBlanks(line, 0);
    double first = 0.0, second = 0.0;
    if (!ReadNumber(line, pos, first)) return false;
    // The separator must be a blank or tab, so "400,0.5" is no data line, while "400 0.5 note"
    // gives 400 and 0.5.
    if (pos >= line.size() || !IsBlankOrTab(line[pos])) return false;
    pos = SkipBlanks(line, pos);
    if (!ReadNumber(line, pos, second)) return false;
    // Assigned only once both numbers are known, so a rejected line leaves the caller's values
    // untouched.
    x = first;
    y = second;
    return true;
}

int CountLinesInFile(const std::string& fileName, int fileKind) {
    std::string path = fileName;
    MakeFullPath(path, fileKind);
    int count = 0;
    std::string errorText;
    const ScanResult result = ScanLines(
        path,
        [&](const std::string& line) {
            double x = 0.0, y = 0.0;
            bool data = false;
            if (fileKind == FILEKIND_BATCH_FILENAMES)
                data = IsFileNameLine(line);
            else if (IsOneColumnKind(fileKind))
                data = ParseOneColumnLine(line, x);
            else
                data = ParseTwoColumnLine(line, x, y);
            if (data) ++count;
            // Counting stops at the general limit for each kind, so a generation file of 2300 data
            // lines counts as 2300 although ReadVELDOFile stores only its first 2000.
            return count < MAX_DATAFILE_LINES;
        },
        errorText);
    if (result == ScanResult::OpenError) {
        VELDOErrorMessage(
            "Error",
            Cut261(errorText + "\n" +
                   ui::Format("%s<Function CountLinesInFile(): Error occured during opening file: %s !", path)));
        return -1;
    }
    if (result == ScanResult::ReadError) {
        VELDOErrorMessage(
            "File not read",
            Cut261(errorText + ui::Format("%s<Error occured during reading file: %s\n(filetype %i)", path, fileKind)));
        return -1;
    }
    if (count == 0) {
        VELDOErrorMessage(
            "File not read",
            Cut261(ui::Format("%s<End of file occured during reading file: %s\n(filetype %i)", path, fileKind)));
        return -1;
    }
    return count;
}

int ReadVELDOFile(const std::string& fileName, std::span<double> x, std::span<double> y, int fileKind) {
    std::string path = fileName;
    MakeFullPath(path, fileKind);
    const bool oneColumn = IsOneColumnKind(fileKind);
    size_t limit = fileKind == FILEKIND_GENERATION ? MAX_GENERATION_FILE_LINES : MAX_DATAFILE_LINES;
    // The arrays may lower the limit further: a generation file read into arrays of 1500 stores
    // 1500 entries. The length of `y` is left out for one-column kinds, where it may be empty.
    limit = std::min(limit, x.size());
    if (!oneColumn) limit = std::min(limit, y.size());

    size_t count = 0;
    std::string errorText;
    const ScanResult result = ScanLines(
        path,
        [&](const std::string& line) {
            // Needed when the limit is 0, because the check after storing would come too late for
            // the first line.
            if (count >= limit) return false;
            double a = 0.0, b = 0.0;
            if (oneColumn) {
                if (ParseOneColumnLine(line, a)) x[count++] = a;
            } else if (ParseTwoColumnLine(line, a, b)) {
                // A position of 0.35 micrometre is stored as 3.5e-7 m; the second column is kept
                // as it stands.
                x[count] = fileKind == FILEKIND_GENERATION ? a * 1e-6 : a;
                y[count] = b;
                ++count;
            }
            return count < limit;
        },
        errorText);
    if (result == ScanResult::OpenError) {
        VELDOErrorMessage(ui::Format("%s<Error occured during opening file: %s !", path),
                          errorText);
        return -1;
    }
    // Entries stored before the failure remain in the arrays, so the caller has to go by the -1
    // and not by their contents.
    if (result == ScanResult::ReadError) {
        VELDOErrorMessage(ui::Format("%s<Error occured during reading file: %s !", path),
                          errorText);
        return -1;
    }
    if (count == 0) {
        VELDOErrorMessage(
            ui::Format("%s<End of file occured during reading file: %s !", path),
            "File contains no useful information.");
        return -1;
    }
    return static_cast<int>(count);
}

int ReadVELDOFile(const std::string& fileName, std::vector<double>& x, std::vector<double>& y, int fileKind) {
    const size_t capacity = fileKind == FILEKIND_GENERATION ? MAX_GENERATION_FILE_LINES : MAX_DATAFILE_LINES;
    x.assign(capacity, 0.0);
    y.assign(IsOneColumnKind(fileKind) ? 0 : capacity, 0.0);
    // The explicit spans select the other overload; passing the vectors themselves would call this
    // function again without end.
    const int count = ReadVELDOFile(fileName, std::span<double>(x), std::span<double>(y), fileKind);
    // After an error both vectors end up empty, since -1 is turned into size 0.
    x.resize(count > 0 ? static_cast<size_t>(count) : 0);
    if (!IsOneColumnKind(fileKind)) y.resize(x.size());
    return count;
}

int lees_char_file(const std::string& fileName, std::vector<std::string>& names) {
    std::string path = fileName;
    MakeFullPath(path, FILEKIND_BATCH_FILENAMES);
    names.clear();
    std::string errorText;
    bool nameTooLong = false;
    std::string tooLong;  // the first name beyond DATAFILE_LINE_LENGTH characters
    const ScanResult result = ScanLines(
        path,
        [&](const std::string& line) {
            if (!IsFileNameLine(line)) return true;
            names.push_back(NameOfFileNameLine(line));
            // The second test catches a line that fills the reading length, for example through
            // many blanks before the name: its name may have been cut off even if it looks short
            // enough.
            if (names.back().size() > static_cast<size_t>(DATAFILE_LINE_LENGTH) ||
                line.size() >= static_cast<size_t>(kNameLineLength)) {
                nameTooLong = true;
                tooLong = names.back();
                return false;
            }
            return names.size() < static_cast<size_t>(MAX_DATAFILE_LINES);
        },
        errorText, kNameLineLength);
    if (result == ScanResult::OpenError) {
        VELDOErrorMessage(ui::Format("%s<Error occured during opening file: %s !", path),
                          errorText);
        return -1;
    }
    if (result == ScanResult::ReadError) {
        VELDOErrorMessage(ui::Format("%s<Error occured during reading file: %s !", path),
                          errorText);
        return -1;
    }
    // Tested before the empty case, and the names already collected are discarded, so a list with
    // one overlong name is refused as a whole.
    if (nameTooLong) {
        VELDOErrorMessage(ui::Format("%s<A file name is too long in file: %s !", path),
                          ui::Format("%s<A name holds at most %i characters; the list is not used:\n%s...",
                                     DATAFILE_LINE_LENGTH, tooLong.substr(0, 60)));
        names.clear();
        return -1;
    }
    if (names.empty()) {
        VELDOErrorMessage(
            ui::Format("%s<End of file occured during reading file: %s !", path),
            "File contains no useful information.");
        return -1;
    }
    return static_cast<int>(names.size());
}
