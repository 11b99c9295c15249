// Reading a small settings file whole before any of it is applied: its lines, or one refusal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/error_log.h"
#include "ui/format.h"

// Longest line a settings file may hold (bytes, without the line end).
inline constexpr int SETTINGS_LINE_LIMIT = 4096;

// Reads every line of the file at `path` (LF or CR LF ends, the "\r" dropped) into `lines`, with
// the line numbers counted from 1 in `numbers`. A line longer than SETTINGS_LINE_LIMIT, a line
// holding a NUL byte or a read error refuses the file: one message under `title` names the file
// and the line, and -1 is returned with `lines` empty. Returns 0 after a complete read, -3 when
// the file does not exist (nothing reported); a directory or a file that cannot be opened is
// reported under `title` and gives -1.
int ReadSettingsLines(const std::string& path, const std::string& title, std::vector<std::string>& lines,
                      std::vector<int>& numbers);

// Empty, blank, or a comment line (first character one of > < * ! / \).
bool IsCommentOrEmptyLine(std::string_view line);
// The keyword's place anywhere in the line, letters compared without regard to case.
bool ContainsCaseBlind(std::string_view line, std::string_view keyword);
// The line begins with the keyword, letters compared without regard to case.
bool BeginsCaseBlind(std::string_view line, std::string_view keyword);
// The first number in the line, if there is one.
std::optional<double> FirstNumberInLine(const std::string& line);

// `number` by the printf `format` of one real (%f with its width and digits), where a value the
// digits show as zero carries no sign: a computed zero may carry one (an optical density of full
// transmission), and so may a small negative value (a density of a transmission just above 100 %);
// "-0.0000" would be read as zero and written without its sign.
std::string FixedWithoutSignedZero(const char* format, double number);

// The full path and the bare name of a file named in a settings file, by the path rule of its
// kind; an empty name stays empty (no file). Blanks and control characters that begin or end the
// file part are dropped: the line that holds the bare name keeps none after its colon, and its line
// end may take a carriage return.
void FileOfKind(const std::string& name, int kind, std::string& full, std::string& bare);

// Reads the file at `path` whole and gives every line that is not a comment to
// `parse(text, number, line)`: 1 keeps `line`, 0 skips the text, -1 says it is not a line of this
// kind of file. Such a line, or a file without one kept line, refuses the file with one message
// under `title` that calls the kind `what` ("an action list"); `lines` then stays empty. Returns
// the number of kept lines, or the status of the reading (-1 refused, -3 no such file).
template <class Line, class Parse>
int ReadKnownSettingsLines(const std::string& path, const std::string& title, const char* what, Parse parse,
                           std::vector<Line>& lines) {
    lines.clear();
    std::vector<std::string> text;
    std::vector<int> numbers;
    const int status = ReadSettingsLines(path, title, text, numbers);
    if (status != 0) return status;
    std::vector<Line> known;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (IsCommentOrEmptyLine(text[k])) continue;
        Line l;
        const int found = parse(text[k], numbers[k], l);
        if (found < 0) {
            VELDOErrorMessage(title, ui::Format("line %i of %s is not a line of %s; nothing was changed.", numbers[k],
                                                path.c_str(), what));
            return -1;
        }
        if (found > 0) known.push_back(std::move(l));
    }
    if (known.empty()) {
        VELDOErrorMessage(title, ui::Format("%s holds no line of %s; nothing was changed.", path.c_str(), what));
        return -1;
    }
    lines = std::move(known);
    return static_cast<int>(lines.size());
}
