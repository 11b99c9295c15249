/*
 * Reports a message by popup, by log entry or by both, as ErrorMessageMode directs. The log is
 * opened by the first logged message and stays open for later ones, with ErrorMessageNumber both
 * numbering the entries and marking whether the opening has been tried. Title phrases choose the
 * explanatory lines of an entry. Without windows, a logged message is also echoed to standard
 * error.
 */
#include "model/error_log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "model/line_writer.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/headless.h"
#include "ui/ui.h"

int ErrorMessageMode = 0;
int ErrorMessageNumber = 0;
int VELDOErrorLogFileHandle = 0;
int ActionListMode = 0;

namespace {

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    // A match at position 0 counts, hence the comparison with >= 0.
    return ui::FindPattern(haystack, 0, -1, needle, false, false) >= 0;
}

constexpr std::array<std::string_view, 8> FILE_WORDS = {"whilst reading", "whilst setting", "whilst opening",
                                                        "during reading", "during setting", "whilst saving",
                                                        "during saving",  "during opening"};

void WriteLogLine(const std::string& line) { WriteLine_RTE_dependent(VELDOErrorLogFileHandle, line, -1); }

// The back end that echoes messages to the standard error stream (a run without windows), if any.
ui::HeadlessBackend* EchoingBackend() {
    ui::HeadlessBackend* h = ui::Headless();
    return h != nullptr && h->echoMessages() ? h : nullptr;
}

// A logged message as a command-line program tells it: one line on the standard error stream,
// "veldo: title: text", the line breaks of the message made spaces.
void EchoLoggedMessage(const std::string& title, const std::string& text) {
    std::string line = "veldo: ";
    // Whitespace is only remembered here and written before the next visible character, so a run
    // of it shrinks to one space and trailing whitespace is dropped: "a\n\n b " becomes "a b".
    bool space = false;
    const auto add = [&](const std::string& part) {
        for (const char c : part) {
            if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
                space = true;
                continue;
            }
            // The prefix already ends in a space, so leading whitespace in the title adds no
            // second one.
            if (space && line.back() != ' ') line += ' ';
            space = false;
            line += c;
        }
    };
    add(title);
    if (!title.empty() && !text.empty()) line += ':';
    // Forces a gap between title and text even when neither supplies one.
    space = true;
    add(text);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

int VELDOErrorMessage(const std::string& title, const std::string& text) {
    // Read once, so that one message is handled under a single mode throughout.
    const int mode = ErrorMessageMode;
    if (mode == 0) {
        ui::MessagePopup(title, text);
        return 0;
    }
    // Without windows a logged message is told on the standard error stream once, as one line; the
    // popup's own echo of it is left out.
    ui::HeadlessBackend* echoing = EchoingBackend();
    if (mode != 1 && mode != 2) {
        // The pointer was fetched beforehand because EchoingBackend returns null while echoing is
        // off; it is needed again to restore the setting and for the final echo.
        if (echoing != nullptr) echoing->setEchoMessages(false);
        ui::MessagePopup(title, text);
        if (echoing != nullptr) echoing->setEchoMessages(true);
    }

    // The number, not the handle, decides on opening. After a failed opening the count still
    // rises, so no new attempt follows until ResetErrorReporting sets it back to 0.
    if (ErrorMessageNumber == 0) {
        const int action = mode == 1 ? ui::FILE_APPEND : ui::FILE_TRUNCATE;
        VELDOErrorLogFileHandle = ui::OpenFile(VELDO_ERROR_LOG_FILE, ui::FILE_WRITE, action, ui::FILE_ASCII);
    }
    ++ErrorMessageNumber;

    const ui::DateTime now = ui::Now();
    WriteLogLine(
        ui::Format("%s<VELDO error message #%i written on\t%i[w2p0]-%i[w2p0]-%i[w4] at %i[w2p0]:%i[w2p0]:%i[w2p0]",
                   ErrorMessageNumber, now.day, now.month, now.year, now.hour, now.minute, now.second));

    const bool simulationEntry = ContainsNoCase(title, "short circuit") || ContainsNoCase(title, "working point");
    const bool scriptEntry = ContainsNoCase(title, "Dump of the script variables");
    const bool fileEntry =
        std::any_of(FILE_WORDS.begin(), FILE_WORDS.end(), [&](std::string_view w) { return ContainsNoCase(title, w); });

    if (fileEntry)
        WriteLogLine(
            "VELDO error message whilst reading set-up files \n"
            "(def, action, spectrum, generation, filter, abs, batch, recorder, script)");
    if (scriptEntry) WriteLogLine("Show Scriptvariables asked during execution of a script");
    // A simulation title gets no explanatory line of its own; its match only keeps this fallback
    // out. A title matching both file and script phrases gets both lines above.
    if (!simulationEntry && !scriptEntry && !fileEntry) WriteLogLine("Unspecified VELDO error message");

    WriteLogLine(title);
    WriteLogLine(text);
    WriteLogLine("");
    // The entry is in the file now, whatever happens to the program afterwards.
    if (VELDOErrorLogFileHandle > 0) ui::FlushFile(VELDOErrorLogFileHandle);
    if (echoing != nullptr) EchoLoggedMessage(title, text);
    return 0;
}

void CloseErrorLog() {
    if (VELDOErrorLogFileHandle > 0) ui::CloseFile(VELDOErrorLogFileHandle);
    // Clearing the handle makes a repeated call do nothing. ErrorMessageNumber is left as it is.
    VELDOErrorLogFileHandle = 0;
}

void ResetErrorReporting() {
    // The closing comes first because it depends on the handle, which it also resets.
    CloseErrorLog();
    ErrorMessageMode = 0;
    ErrorMessageNumber = 0;
    ActionListMode = 0;
}

int ErrorHandling(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) ui::GetCtrlVal(panel, control, ErrorMessageMode);
    return 0;
}

int ActionList(int panel, int control, int event, void*, int, int) {
    if (event == ui::EVENT_COMMIT) ui::GetCtrlVal(panel, control, ActionListMode);
    return 0;
}

void RegisterErrorReportingCallbacks() {
    // These names must equal the callback names in the panel resource.
    ui::RegisterControlCallback("ErrorHandling", ErrorHandling);
    ui::RegisterControlCallback("ActionList", ActionList);
}
