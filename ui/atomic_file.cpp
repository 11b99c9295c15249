// Whole-or-nothing file writing through a temporary file in the target's directory.
#include "ui/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ui/files.h"

namespace ui {

namespace {

// Builds a file under a temporary name and puts it in the target's place only once everything has
// succeeded. Open creates the temporary file, Write or a user of the handle fills it, and Commit
// checks, closes and renames it. Failures collect in one flag with one message, and a set flag
// turns Commit into a cleanup that returns -1. Abandon, also run by the destructor and by the next
// Open, removes whatever was not committed.
std::string SystemErrorText(int err) { return std::strerror(err); }

}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

int AtomicFile::Open(const std::string& target) {
    Abandon();
    failed_ = false;
    error_.clear();
    target_ = target;
    std::string drive, directory, file;
    SplitPath(target, drive, directory, file);
    if (file.empty()) {
        failed_ = true;
        error_ = "no file name given";
        return -1;
    }
    // The temporary file sits beside the target because rename cannot cross file systems. No
    // separator is added, so the directory part must already end with one.
    std::string pattern = (directory.empty() ? std::string("./") : drive + directory) + "." + file + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp replaces the X characters in place, which is why it gets a writable, null-terminated
    // copy of the pattern.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        failed_ = true;
        error_ = SystemErrorText(errno);
        return -1;
    }
    // A saved file gets the permissions a newly created file would get, not mkstemp's 0600.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666) & ~mask);
    ::close(fd);
    temporary_ = name.data();
    // Reopened by name because the writes go through the platform layer's handle, not through the
    // descriptor of mkstemp.
    handle_ = OpenFile(temporary_, FILE_WRITE, FILE_TRUNCATE, FILE_ASCII);
    if (handle_ < 0) {
        error_ = GetFmtIOErrorString(GetFmtIOError());
        ::unlink(temporary_.c_str());
        temporary_.clear();
        failed_ = true;
        return -1;
    }
    return 0;
}

int AtomicFile::Write(const std::string& bytes) {
    if (handle_ < 0 || failed_) return -1;
    if (WriteFile(handle_, bytes) < 0) {
        MarkFailed(GetFmtIOErrorString(GetFmtIOError()));
        return -1;
    }
    return 0;
}

void AtomicFile::MarkFailed(const std::string& why) {
    // The first reason is kept, since later failures tend to be consequences of it.
    if (!failed_) error_ = why;
    failed_ = true;
}

namespace {

// The first line of the file at `path` with a word "nan" or "inf" (any case, signed or not, as the
// C library writes such numbers); empty when there is none.
std::string LineWithNonFiniteNumber(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = 0;
        while (i < line.size()) {
            const std::size_t start = line.find_first_not_of(" \t:;=\r", i);
            if (start == std::string::npos) break;
            std::size_t end = line.find_first_of(" \t:;=\r", start);
            if (end == std::string::npos) end = line.size();
            std::string word = line.substr(start, end - start);
            if (!word.empty() && (word[0] == '-' || word[0] == '+')) word.erase(0, 1);
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Only whole words count: "-INF" matches once its sign is removed and its case
            // lowered, while "info" does not.
            if (word == "nan" || word == "inf" || word == "infinity") return line;
            i = end;
        }
    }
    return {};
}

}  // namespace

int AtomicFile::Commit() {
    if (handle_ < 0) {
        // A reason left by a failed Open is kept in preference to this general one.
        if (error_.empty()) error_ = "the file is not open";
        return -1;
    }
    if (!failed_ && FlushFile(handle_) < 0) MarkFailed(GetFmtIOErrorString(GetFmtIOError()));
    // Closing happens even after a failure so that the handle is released; its result matters only
    // if nothing failed before.
    const int closed = CloseFile(handle_);
    handle_ = -1;
    if (!failed_ && closed < 0) MarkFailed(GetFmtIOErrorString(GetFmtIOError()));
    // The check reads the file back after closing, when all text has been written out, and before
    // the rename, while the target can still be kept.
    if (!failed_ && refuseNonFinite_) {
        const std::string line = LineWithNonFiniteNumber(temporary_);
        if (!line.empty()) MarkFailed("a value is not a finite number (inf or nan), the file could not be read back: " + line);
    }
    if (!failed_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) MarkFailed(SystemErrorText(errno));
    if (failed_) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return -1;
    }
    // With the name cleared, a later Abandon has nothing left to delete.
    temporary_.clear();
    return 0;
}

// Does nothing after a Commit, whichever way that ended, because the handle and the temporary name
// are already reset. The failure flag and message stay readable.
void AtomicFile::Abandon() {
    if (handle_ >= 0) {
        CloseFile(handle_);
        handle_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace ui
