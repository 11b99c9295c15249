// Files, directories, dates and times, and small system queries of the platform layer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

enum FileMode : int { FILE_READ = 1, FILE_WRITE = 2, FILE_READWRITE = 3 };
enum FileAction : int { FILE_TRUNCATE = 0, FILE_APPEND = 1, FILE_OPEN_AS_IS = 2 };
enum FileType : int { FILE_ASCII = 0, FILE_BINARY = 1 };
// Codes of GetFmtIOError.
enum FmtIOError : int {
    FMT_IO_OK = 0,
    FMT_IO_TOO_MANY_FILES = 1,
    FMT_IO_GENERAL = 2,
    FMT_IO_NOT_FOUND = 3,
    FMT_IO_ACCESS_DENIED = 4,
    FMT_IO_BAD_HANDLE = 5,
    FMT_IO_READ = 6,
    FMT_IO_WRITE = 7,
    FMT_IO_BAD_ARGUMENT = 8,
};

// Handle 1 denotes the standard output (the text window); no file is opened under it.
// Returns a file handle (>= 2) or -1; the cause is in GetFmtIOError/GetFmtIOErrorString.
int OpenFile(const std::string& path, int mode, int action, int type = FILE_ASCII);
int CloseFile(int handle);
// Hands what was written so far to the system, so that it is in the file even if the program
// stops. Returns 0 or -1.
int FlushFile(int handle);
// Reads one line of at most maxChars characters (CR LF or LF removed, the rest of a longer line
// dropped). Returns the number of characters, -1 on an error, -2 at the end of the file.
int ReadLine(int handle, std::string& line, int maxChars);
// Writes text (and a line end "\n" when addNewline). Returns the characters written or -1.
int WriteLine(int handle, const std::string& text, bool addNewline = true);
int WriteFile(int handle, const std::string& bytes);
// Test hook: the n-th call of WriteFile/WriteLine from now on fails with a write error (0: none).
void FailNthWriteForTests(int n);
bool FileAtEnd(int handle);
// The position of an open file in bytes from its start; 0 or -1.
int GetFilePosition(int handle, long& position);
int SetFilePosition(int handle, long position);
int GetFmtIOError();  // 0 = no error
std::string GetFmtIOErrorString(int code);

// The program's directory (the executable's) and the current directory.
std::string GetProjectDir();
void SetProjectDirForTests(const std::string& dir);
int SetDir(const std::string& dir);
std::string GetDir();
// Splits a path into drive (empty on Linux), directory (with trailing separator) and file name;
// "\\" and "/" both separate.
void SplitPath(const std::string& path, std::string& drive, std::string& directory, std::string& file);
std::string MakePathname(const std::string& directory, const std::string& file);
// Bare file names of `directory` that match a wildcard pattern such as "*.def" (case-blind).
std::vector<std::string> ListDirectory(const std::string& directory, const std::string& pattern);
bool FileExists(const std::string& path, long* size = nullptr);
bool DirectoryExists(const std::string& path);
int GetFileDate(const std::string& path, int& month, int& day, int& year);
int GetFileTime(const std::string& path, int& hours, int& minutes, int& seconds);
int DeleteFileAt(const std::string& path);

// Dates and times; a fixed clock can be set for tests (year 0 = the real clock).
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
DateTime Now();
void SetFixedClock(const DateTime& t);
std::string DateStr();  // "MM-DD-YYYY"
std::string TimeStr();  // "HH:MM:SS"
std::string ComputerName();
std::string OSVersionText();                         // the layer's version and the kernel's
int GetSystemDate(int& month, int& day, int& year);  // the fixed clock when one is set
int GetSystemTime(int& hours, int& minutes, int& seconds);

// Text helpers of the formatted-I/O library.
// Position of `pattern` in text[start, start + n) (n < 0: to the end), or -1; from the right
// finds the last occurrence. An empty pattern is not found.
int FindPattern(std::string_view text, int start, int n, std::string_view pattern, bool caseSensitive, bool fromRight);
// Copies n characters (n < 0: to the end) of source from sourceIndex into dest at destIndex,
// ending dest there; indices beyond the texts are clamped.
void CopyString(std::string& dest, int destIndex, std::string_view source, int sourceIndex, int n);
int StringLength(std::string_view text);
// <0, 0, >0 as strcmp, from the given indices, optionally blind to case.
int CompareStrings(std::string_view a, int aIndex, std::string_view b, int bIndex, bool caseSensitive);
std::string LayerVersionText();

}  // namespace ui
