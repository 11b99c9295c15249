// The result writers of the characteristics and the frame they share: where the text goes (the
// text window, a file chosen in a dialog, or a file the caller opened), the "nothing to save"
// report and the file handling.
#pragma once

#include <string>

// Writer modes.
enum ResultWriterMode : int {
    WRITER_SHOW = 0,         // the text window, cleared first
    WRITER_SAVE_DIALOG = 1,  // a file chosen in a file dialog
    WRITER_RECORDER = 2,     // the values handed to the recorder (profile writers only)
    WRITER_CALLER_FILE = 3,  // the file the caller opened and closes
};

// What a writer shows in its file dialog and says when there is nothing to write.
struct ResultWriterKind {
    const char* filter;            // "*.iv"
    const char* dialogTitle;       // "Select a file to save IV-data"
    const std::string* directory;  // start directory of the dialog
    const char* nothingTitle;      // title and text of the "nothing to save" report
    const char* nothingText;
};

// The text target of one writer call. In dialog mode the text goes into a temporary file beside
// the chosen one, which replaces the chosen file only when every line was written; a failure
// leaves the chosen file as it was.
class ResultOutput {
public:
    // Chooses the target by `mode` (`file` is the caller's handle in mode 3). Returns 1 when the
    // target is ready, 0 when the dialog was cancelled, -1 when it failed (reported) or the mode is
    // not one of 0, 1 and 3.
    int open(int mode, int file, const ResultWriterKind& kind);
    int handle() const { return handle_; }
    // Writes one line; a failed write is remembered.
    void line(const std::string& text);
    // Writes text without a line end (the text window shows it as a line of its own).
    void text(const std::string& text);
    // Ends the text: in dialog mode closes the file and puts it in place. Returns 0 when every
    // line was written, -1 (reported in dialog mode) otherwise.
    int finish();
    ResultOutput() = default;
    ResultOutput(const ResultOutput&) = delete;
    ResultOutput& operator=(const ResultOutput&) = delete;
    ~ResultOutput();

private:
    int mode_ = -1;
    int handle_ = -1;
    bool failed_ = false;
    std::string target_;
    std::string temporary_;
    const char* title_ = "";
};

// The characteristic writers: every record of the result list that holds the characteristic, one
// block each (common header, title line, data lines, three empty lines). `mode` 0, 1 or 3; `file`
// is used in mode 3 only. Return 0 when written or when the dialog was cancelled, -1 when there
// was nothing to write or the writing failed.
int iv_naar_file(int mode, int file);
int cv_naar_file(int mode, int file);
int cf_naar_file(int mode, int file);
int qe_naar_file(int mode, int file);
// The admittance-spectroscopy table of every record with a C-f request, its header showing the
// attempt-to-escape frequency `escapeFrequency` (Hz).
int as_naar_file_with(int mode, int file, double escapeFrequency);
