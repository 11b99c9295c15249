// Reading a small settings file whole before any of it is applied: its lines, or one refusal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The full path and the bare name of a file named in a settings file, by the path rule of its
// kind; an empty name stays empty (no file).
void FileOfKind(const std::string& name, int kind, std::string& full, std::string& bare);
