// Whole-or-nothing file writing through a temporary file in the target's directory.
#include "ui/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ui/files.h"

namespace ui {

namespace {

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
    std::string pattern = (directory.empty() ? std::string("./") : drive + directory) + "." + file + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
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
    if (!failed_) error_ = why;
    failed_ = true;
}

int AtomicFile::Commit() {
    if (handle_ < 0) {
        if (error_.empty()) error_ = "the file is not open";
        return -1;
    }
    if (!failed_ && FlushFile(handle_) < 0) MarkFailed(GetFmtIOErrorString(GetFmtIOError()));
    const int closed = CloseFile(handle_);
    handle_ = -1;
    if (!failed_ && closed < 0) MarkFailed(GetFmtIOErrorString(GetFmtIOError()));
    if (!failed_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) MarkFailed(SystemErrorText(errno));
    if (failed_) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return -1;
    }
    temporary_.clear();
    return 0;
}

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
