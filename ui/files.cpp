// Files and directories: numbered file handles, line reading and writing, paths and listings.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "ui/files.h"

namespace ui {

namespace {

// Gives callers numbered handles for C streams and answers questions about paths, directories and
// file times. OpenFile puts a stream into a shared table and returns its index; the other handle
// calls look the stream up through fileOf and refuse an index with nothing in it. Failures are
// mostly recorded as a code in one process-wide last error through setError, so a caller should
// fetch the code before its next call here. The path functions need no handle and ask the system
// afresh. The test hooks set two more pieces of shared state, a write-failure counter and a
// project directory override.
struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, Closer>;

// The highest handle, not the number of files: with slots 0 and 1 unused, handles 2 to 256 allow
// 255 open files.
constexpr int kMaxFiles = 256;

std::vector<FilePtr>& files() {
    // Slot 0 stays empty and handle 1 denotes the standard output (the text window): files get
    // handles from 2 on.
    static std::vector<FilePtr> f(kMaxFiles + 1);
    return f;
}

int& lastIOError() {
    static int e = FMT_IO_OK;
    return e;
}

// Turns a code into the return convention, 0 for FMT_IO_OK and -1 otherwise, so that recording and
// returning fit in one statement. Functions that return a count call it for the record and then
// return their own value.
int setError(int code) {
    lastIOError() = code;
    return code == FMT_IO_OK ? 0 : -1;
}

// Needs errno as the failed call left it; another library call in between may overwrite it.
int errnoCode(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR: return FMT_IO_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return FMT_IO_ACCESS_DENIED;
        case EMFILE:
        case ENFILE: return FMT_IO_TOO_MANY_FILES;
        default: return FMT_IO_GENERAL;
    }
}

// Handle 1 passes the range check, but its slot is never filled, so it gives null just as a closed
// handle does.
std::FILE* fileOf(int handle) {
    if (handle <= 0 || handle > kMaxFiles) return nullptr;
    return files()[static_cast<std::size_t>(handle)].get();
}

std::string& projectDirOverride() {
    static std::string d;
    return d;
}

// Only the latest '*' is remembered. On a mismatch that star swallows one more character and
// matching restarts behind it. With "*.def" and "a.b.def" the first '.' fits but 'b' is not 'd',
// so the star grows until the last four characters fit.
bool wildcardMatch(std::string_view pat, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || lower(pat[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    // The name is used up, so the match holds only if nothing but stars was left of the pattern.
    return p == pat.size();
}

}  // namespace

int OpenFile(const std::string& path, int mode, int action, int type) {
    (void)type;  // text and bytes are the same on Linux; readers drop the CR of CR LF themselves
    // Stays null for an unknown mode or, when writing, an unknown action; both end as
    // FMT_IO_BAD_ARGUMENT. FILE_READ does not look at the action.
    const char* m = nullptr;
    bool createIfMissing = false;
    if (mode == FILE_READ) {
        m = "rb";
    } else if (mode == FILE_WRITE || mode == FILE_READWRITE) {
        bool rw = mode == FILE_READWRITE;
        switch (action) {
            case FILE_TRUNCATE: m = rw ? "w+b" : "wb"; break;
            case FILE_APPEND: m = rw ? "a+b" : "ab"; break;
            case FILE_OPEN_AS_IS:
                // Keeps the contents and starts at the front. This mode fails on a missing file,
                // while a "w" mode would empty an existing one, hence the second attempt below.
                m = "r+b";
                createIfMissing = true;
                break;
            default: break;
        }
    }
    if (!m || path.empty()) return setError(FMT_IO_BAD_ARGUMENT);
    // On Linux fopen can open a directory for reading and only the reads fail, so directories are
    // refused beforehand.
    if (DirectoryExists(path)) return setError(FMT_IO_ACCESS_DENIED);
    auto& f = files();
    // Takes the lowest free slot, so the number of a closed handle is given out again.
    auto slot = std::find_if(f.begin() + 2, f.end(), [](const FilePtr& p) { return !p; });
    if (slot == f.end()) return setError(FMT_IO_TOO_MANY_FILES);
    std::FILE* fp = std::fopen(path.c_str(), m);
    if (!fp && createIfMissing && errno == ENOENT) fp = std::fopen(path.c_str(), mode == FILE_READWRITE ? "w+b" : "wb");
    if (!fp) return setError(errnoCode(errno));
    slot->reset(fp);
    setError(FMT_IO_OK);
    return static_cast<int>(slot - f.begin());
}

int FlushFile(int handle) {
    std::FILE* fp = fileOf(handle);
    if (!fp) return setError(FMT_IO_BAD_HANDLE);
    if (std::fflush(fp) != 0) return setError(FMT_IO_WRITE);
    return setError(FMT_IO_OK);
}

int CloseFile(int handle) {
    std::FILE* fp = fileOf(handle);
    if (!fp) return setError(FMT_IO_BAD_HANDLE);
    // The slot is emptied before fclose, so the handle is free even when closing fails and Closer
    // cannot close the stream twice. A failure here can be the last buffered output not reaching
    // the file.
    std::FILE* raw = files()[static_cast<std::size_t>(handle)].release();
    if (std::fclose(raw) != 0) return setError(FMT_IO_WRITE);
    return setError(FMT_IO_OK);
}

int ReadLine(int handle, std::string& line, int maxChars) {
    line.clear();
    std::FILE* fp = fileOf(handle);
    if (!fp) return setError(FMT_IO_BAD_HANDLE);
    if (maxChars < 0) return setError(FMT_IO_BAD_ARGUMENT);
    const auto keep = static_cast<std::size_t>(maxChars);
    std::size_t length = 0;  // characters of the whole line
    bool lastWasCR = false;
    int ch = 0;
    while ((ch = std::getc(fp)) != EOF && ch != '\n') {
        if (length <= keep) line += static_cast<char>(ch);  // one more than kept, to see a CR
        lastWasCR = ch == '\r';
        ++length;
    }
    if (ch == EOF && std::ferror(fp)) {
        line.clear();
        return setError(FMT_IO_READ);
    }
    // Nothing at all was read, which is the end of the file. An empty line returns 0 instead, and
    // a last line without a line end is returned like any other.
    if (ch == EOF && length == 0) {
        setError(FMT_IO_OK);
        return -2;
    }
    // With maxChars 3, "abc\r" has length 4: the CR was stored and is removed, leaving "abc". For
    // "abcd\r" the length is 5 and the CR was not stored, so the resize cuts the 'd' instead.
    if (lastWasCR && length <= keep + 1) line.pop_back();
    if (line.size() > keep) line.resize(keep);
    setError(FMT_IO_OK);
    return static_cast<int>(line.size());
}

namespace {
// Test hook: the n-th write from now fails (0: none fails).
int& writesUntilFailure() {
    static int n = 0;
    return n;
}
}  // namespace

void FailNthWriteForTests(int n) { writesUntilFailure() = n; }

int WriteFile(int handle, const std::string& bytes) {
    std::FILE* fp = fileOf(handle);
    if (!fp) return setError(FMT_IO_BAD_HANDLE);
    // Set to 1, the counter makes the next write fail before any byte is written. It then rests at
    // 0 and later writes go through. Calls with a bad handle do not count.
    if (writesUntilFailure() > 0 && --writesUntilFailure() == 0) return setError(FMT_IO_WRITE);
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size()) return setError(FMT_IO_WRITE);
    setError(FMT_IO_OK);
    return static_cast<int>(bytes.size());
}

int WriteLine(int handle, const std::string& text, bool addNewline) {
    // The returned count includes the added newline: "ab" gives 3.
    return WriteFile(handle, addNewline ? text + '\n' : text);
}

bool FileAtEnd(int handle) {
    std::FILE* fp = fileOf(handle);
    if (!fp) return true;
    // A stream learns of its end only by reading, so one character is read and pushed back. A bad
    // handle counts as the end, which stops read loops.
    int ch = std::getc(fp);
    if (ch == EOF) return true;
    std::ungetc(ch, fp);
    return false;
}

int GetFilePosition(int handle, long& position) {
    std::FILE* fp = fileOf(handle);
    if (!fp) return setError(FMT_IO_BAD_HANDLE);
    position = std::ftell(fp);
    return position < 0 ? setError(FMT_IO_GENERAL) : 0;
}

int SetFilePosition(int handle, long position) {
    std::FILE* fp = fileOf(handle);
    if (!fp) return setError(FMT_IO_BAD_HANDLE);
    if (position < 0 || std::fseek(fp, position, SEEK_SET) != 0) return setError(FMT_IO_GENERAL);
    return 0;
}

int GetFmtIOError() { return lastIOError(); }

std::string GetFmtIOErrorString(int code) {
    switch (code) {
        case FMT_IO_OK: return "No error.";
        case FMT_IO_TOO_MANY_FILES: return "Too many files are open.";
        case FMT_IO_GENERAL: return "Input/output error.";
        case FMT_IO_NOT_FOUND: return "File not found.";
        case FMT_IO_ACCESS_DENIED: return "Access denied.";
        case FMT_IO_BAD_HANDLE: return "Bad file handle.";
        case FMT_IO_READ: return "Error reading the file.";
        case FMT_IO_WRITE: return "Error writing the file.";
        case FMT_IO_BAD_ARGUMENT: return "Bad argument.";
        default: return "Unknown input/output error.";
    }
}

std::string GetProjectDir() {
    if (!projectDirOverride().empty()) return projectDirOverride();
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link to the executable, the current directory stands in.
    if (ec) return GetDir();
    return exe.parent_path().string();
}

void SetProjectDirForTests(const std::string& dir) { projectDirOverride() = dir; }

int SetDir(const std::string& dir) {
    if (::chdir(dir.c_str()) != 0) return setError(errnoCode(errno));
    return 0;
}

std::string GetDir() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

void SplitPath(const std::string& path, std::string& drive, std::string& directory, std::string& file) {
    std::size_t start = 0;
    drive.clear();
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        drive = path.substr(0, 2);
        start = 2;
    }
    std::size_t sep = path.find_last_of("/\\");
    if (sep == std::string::npos || sep < start) {
        directory.clear();
        file = path.substr(start);
    } else {
        // The separator stays with the directory: "C:\data\a.txt" gives "C:", "\data\" and
        // "a.txt". MakePathname can therefore join the last two without adding one.
        directory = path.substr(start, sep + 1 - start);
        file = path.substr(sep + 1);
    }
}

std::string MakePathname(const std::string& directory, const std::string& file) {
    if (directory.empty()) return file;
    char last = directory.back();
    if (last == '/' || last == '\\') return directory + file;
    return directory + "/" + file;
}

std::vector<std::string> ListDirectory(const std::string& directory, const std::string& pattern) {
    std::vector<std::string> names;
    std::string dir = directory.empty() ? std::string(".") : directory;
    std::replace(dir.begin(), dir.end(), '\\', '/');
    std::vector<std::string> patterns;
    std::size_t start = 0;
    for (;;) {
        std::size_t semi = pattern.find(';', start);
        std::string p = pattern.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // "*.*" would miss names without a dot, so it is widened to match every name, as is an
        // empty pattern.
        if (p == "*.*" || p.empty())
            p.assign(1, '*');  // (an assignment from a literal trips a false -Wrestrict in g++ 12)
        patterns.push_back(p);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    std::error_code ec;
    // A directory that cannot be opened gives an empty list; an error on the way ends the loop and
    // keeps the names found so far.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        std::string name = it->path().filename().string();
        // One test over all patterns lists a name once even if several of them match.
        if (std::any_of(patterns.begin(), patterns.end(), [&](const std::string& p) { return wildcardMatch(p, name); }))
            names.push_back(name);
    }
    // The system returns entries in no fixed order; sorting by character code makes the result
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool FileExists(const std::string& path, long* size) {
    struct stat st {};
    // Anything that exists and is not a directory counts as a file. The size is set to 0 on
    // failure, so it is defined either way.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        if (size) *size = 0;
        return false;
    }
    if (size) *size = static_cast<long>(st.st_size);
    return true;
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static int fileTime(const std::string& path, std::tm& tm) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return setError(errnoCode(errno));
    time_t t = st.st_mtime;
    if (!localtime_r(&t, &tm)) return setError(FMT_IO_GENERAL);
    return 0;
}

int GetFileDate(const std::string& path, int& month, int& day, int& year) {
    std::tm tm{};
    // On failure the caller's variables keep their values; fileTime has already recorded the
    // cause.
    if (fileTime(path, tm) < 0) return -1;
    // std::tm counts months from 0 and years from 1900.
    month = tm.tm_mon + 1;
    day = tm.tm_mday;
    year = tm.tm_year + 1900;
    return 0;
}

int GetFileTime(const std::string& path, int& hours, int& minutes, int& seconds) {
    std::tm tm{};
    if (fileTime(path, tm) < 0) return -1;
    hours = tm.tm_hour;
    minutes = tm.tm_min;
    seconds = tm.tm_sec;
    return 0;
}

int DeleteFileAt(const std::string& path) {
    if (std::remove(path.c_str()) != 0) return setError(errnoCode(errno));
    return 0;
}

}  // namespace ui
