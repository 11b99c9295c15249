// A file that is written whole or not at all: the text goes into a temporary file beside the
// target, every write is checked, and only a successful commit (flush, close, rename) replaces the
// target. An abandoned or failed file leaves the target as it was and no temporary file behind.
#pragma once

#include <string>

namespace ui {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    // Creates the temporary file in the directory of `target`. Returns 0, or -1 with error().
    int Open(const std::string& target);
    // The platform file handle of the temporary file (for writers that take a handle); -1 when
    // nothing is open.
    int handle() const { return handle_; }
    // Writes bytes; a failed write makes the file fail for good. Returns 0 or -1.
    int Write(const std::string& bytes);
    // Records a failure of a write made through handle() by someone else.
    void MarkFailed(const std::string& why);
    bool failed() const { return failed_; }
    // Flushes, closes and renames the temporary file over the target. On any failure the
    // temporary file is removed and -1 returned with error(); the target is unchanged.
    int Commit();
    // Closes and removes the temporary file; the target is unchanged.
    void Abandon();
    // A settings file's numbers are read back by its reader, which takes no "nan" or "inf": with
    // this on, Commit fails (error() names the line) when a word of the text is such a number.
    void RefuseNonFiniteNumbers() { refuseNonFinite_ = true; }
    const std::string& error() const { return error_; }

private:
    std::string target_;
    std::string temporary_;
    int handle_ = -1;
    bool failed_ = false;
    bool refuseNonFinite_ = false;
    std::string error_;
};

}  // namespace ui
