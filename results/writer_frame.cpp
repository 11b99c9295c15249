// The frame of the result writers.
#include <cstdio>

#include "model/error_log.h"
#include "model/line_writer.h"
#include "results/writers.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

void ReportFile(const char* title, const char* what, const std::string& path) {
    std::string text;
    ui::Fmt(text, "%s<%s %s", what, path);
    VELDOErrorMessage(title, text);
}

}  // namespace

// Keeps the dialogTitle pointer for later reports, so that string must outlive this object. On a
// cancelled dialog a fresh object still has handle -1, and the destructor then has nothing to
// clean up.
int ResultOutput::open(int mode, int file, const ResultWriterKind& kind) {
    mode_ = mode;
    failed_ = false;
    title_ = kind.dialogTitle;
    switch (mode) {
        case WRITER_SHOW:
            ui::ClearTextWindow();
            handle_ = STANDARD_OUTPUT_HANDLE;
            return 1;
        case WRITER_CALLER_FILE: handle_ = file; return 1;
        case WRITER_SAVE_DIALOG: {
            ui::FileDialog dialog;
            dialog.directory = kind.directory != nullptr ? *kind.directory : std::string();
            dialog.defaultSpec = kind.filter;
            dialog.title = kind.dialogTitle;
            dialog.mode = ui::FILE_SAVE;
            dialog.restrictDirectory = false;
            dialog.restrictExtension = true;
            dialog.allowCancel = true;
            dialog.allowMakeDirectory = true;
            std::string path;
            const int chosen = ui::FileSelectPopup(dialog, path);
            if (chosen == 0) return 0;
            if (chosen < 0) return -1;
            target_ = path;
            // Choosing a.iv writes to a.iv.tmp in the same directory; an earlier file of that name
            // is truncated.
            temporary_ = path + ".tmp";
            handle_ = ui::OpenFile(temporary_, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
            if (handle_ < 0) {
                // Names the file the user chose, not the temporary one.
                ReportFile(title_, "Unable to open file", target_);
                return -1;
            }
            return 1;
        }
        default: return -1;
    }
}

void ResultOutput::line(const std::string& text) {
    WriteLine_RTE_dependent(handle_, text);
    // The status is read straight after the write it belongs to. Later successful lines do not
    // clear failed_, so one bad line fails the whole text.
    if (handle_ != STANDARD_OUTPUT_HANDLE && ui::GetFmtIOError() != ui::FMT_IO_OK) failed_ = true;
}

void ResultOutput::text(const std::string& text) {
    if (handle_ == STANDARD_OUTPUT_HANDLE) {
        ui::WriteTextWindow(text);
        return;
    }
    if (ui::WriteFile(handle_, text) < 0) failed_ = true;
}

int ResultOutput::finish() {
    // The caller's file stays open and failures are passed on without a message.
    if (mode_ != WRITER_SAVE_DIALOG) return failed_ ? -1 : 0;
    const int handle = handle_;
    // Cleared before closing so that the destructor does not close the file again or delete it.
    handle_ = -1;
    // Buffered text may fail only at the flush or the close, so both count; the close is tried
    // even after a failed flush.
    if (ui::FlushFile(handle) < 0) failed_ = true;
    if (ui::CloseFile(handle) < 0) failed_ = true;
    // Runs only after the close and when no earlier step failed. A failed rename also discards the
    // temporary file.
    if (!failed_ && std::rename(temporary_.c_str(), target_.c_str()) != 0) failed_ = true;
    if (failed_) {
        ui::DeleteFileAt(temporary_);
        ReportFile(title_, "Unable to write file", target_);
        return -1;
    }
    return 0;
}

ResultOutput::~ResultOutput() {
    // A text left unfinished never replaces the chosen file.
    if (mode_ == WRITER_SAVE_DIALOG && handle_ >= 0) {
        ui::CloseFile(handle_);
        ui::DeleteFileAt(temporary_);
    }
}
