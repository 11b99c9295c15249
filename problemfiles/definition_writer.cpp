// The definition-file writers: the header and remarks, the sections, the save callback and the
// writer into an open file.
#include <algorithm>
#include <string>

#include "characteristics/cell_conversion_panel.h"
#include "datafiles/line_reader.h"
#include "model/cell.h"
#include "model/conversions.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/input_set.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "model/workpoint.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_internal.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

using deffile::Put;

namespace {

constexpr const char* kSaveErrorTitle = "Error whilst saving the def-file (in data_naar_file)";

// The search covers the whole text, and a match at index 0 counts as well, hence the test against
// zero rather than for a nonzero result.
bool HoldsCaseSensitive(const std::string& text, std::string_view pattern) {
    return ui::FindPattern(text, 0, -1, pattern, true, false) >= 0;
}

}  // namespace

namespace {
// The watch that receives the notes, null while none is alive. It points at a watch owned
// elsewhere, usually a local of a save function.
deffile::NonFiniteWatch* innermostWatch = nullptr;
}  // namespace

// Watches nest: the new one remembers the previous innermost watch and takes its place, so notes
// made during its life reach it alone.
deffile::NonFiniteWatch::NonFiniteWatch() : outer_(innermostWatch) { innermostWatch = this; }

// Gives the place back to the enclosing watch. This works only if watches end in reverse order of
// their creation, as locals do; what this one saw is not passed outward.
deffile::NonFiniteWatch::~NonFiniteWatch() { innermostWatch = outer_; }

// Keeps the first note only, so the refusal names the first offending line. Without a live watch
// the call does nothing.
void deffile::NonFiniteWatch::Note(std::string_view format, std::string_view text) {
    if (innermostWatch == nullptr || innermostWatch->seen()) return;
    // The keyword: a line up to its first colon, conversion or line end.
    const auto keywordOf = [](std::string_view line) {
        // A format "Width :\t%f" gives "Width": the cut falls at the colon and the blank before it
        // is trimmed. Without any of the three characters the whole line is taken.
        std::string_view keyword = line.substr(0, line.find_first_of(":%\n"));
        while (!keyword.empty() && (keyword.back() == ' ' || keyword.back() == '\t')) keyword.remove_suffix(1);
        return keyword;
    };
    std::string_view keyword = keywordOf(format);
    // A format that starts with a conversion holds no keyword itself, so it is taken from the
    // last, still unfinished line of the text: "a\nWidth : 3" gives "Width".
    if (keyword.empty()) {
        const std::size_t lineEnd = text.rfind('\n');
        keyword = keywordOf(lineEnd == std::string_view::npos ? text : text.substr(lineEnd + 1));
    }
    // Set even when no keyword was found, since callers decide on seen() whether to refuse the
    // save.
    innermostWatch->seen_ = true;
    innermostWatch->first_ = std::string(keyword);
}

std::string deffile::NonFiniteWatch::Refusal(const std::string& fileKind) const {
    return "A value" + (first_.empty() ? std::string() : " of the line \"" + first_ + "\"") +
           " is not a finite number (inf or nan); the " + fileKind + " was not written, as it could not be read back.";
}

// Writes each line, with its line end, in a call of its own: "a\nb" goes out as "a\n" and "b". It
// stops at the first failure, when earlier lines may already be written; empty text writes nothing
// and succeeds.
int deffile::WriteInLines(int fileHandle, const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        if (ui::WriteFile(fileHandle, text.substr(begin, end - begin)) < 0) return -1;
        begin = end;
    }
    return 0;
}

std::string DefinitionHeaderText() {
    std::string out;
    Put(out, "%> %s Problem definition file\n", VERSION);
    const ui::DateTime now = ui::Now();
    Put(out, "%> last saved by VELDO: \t%i[w2p0]-%i[w2p0]-%i[w4] at %i[w2p0]:%i[w2p0]:%i[w2p0]\n", now.day, now.month,
        now.year, now.hour, now.minute, now.second);
    Put(out, "%> \n");

    int lines = 0;
    ui::GetNumTextBoxLines(cellpanelhandle, CELLPANEL_REMARKS, lines);
    bool lastWasEmpty = false;
    int headerLines = 0;
    for (int i = 0; i < lines; ++i) {
        std::string text;
        ui::GetTextBoxLine(cellpanelhandle, CELLPANEL_REMARKS, i, text);
        // The first two header lines of the file the box was loaded from: a fresh header is written.
        // (The writer's own line is known whatever the version text: without one it holds no "VELDO".)
        if (i == 0 && ((HoldsCaseSensitive(text, "VELDO") && HoldsCaseSensitive(text, "Problem definition file")) ||
                       text == VERSION + " Problem definition file")) {
            ++headerLines;
            continue;
        }
        if (i == 1 && HoldsCaseSensitive(text, "last saved by VELDO")) {
            ++headerLines;
            continue;
        }
        // The blank line after them is the header's own, written afresh above: kept, every save and
        // load would add one more.
        if (i == 2 && headerLines == 2 && text.empty()) continue;
        // Of a run of blank remarks only the first is kept. Skipped header lines leave
        // lastWasEmpty untouched.
        if (text.empty() && lastWasEmpty) continue;
        // A remark longer than a line the readers take is written on as many lines as it needs:
        // cut at reading, it would lose its end and come back shorter at every save.
        constexpr std::size_t room = LINE_LENGTH_DEFINITION - 2;  // after "> "
        std::size_t begin = 0;
        // The body runs once even for an empty remark, which keeps its blank line. The test at the
        // end keeps begin inside the text: a remark of room + 5 characters gives lines of room and
        // 5, one of exactly room gives a single line.
        do {
            Put(out, "%> %s\n", text.substr(begin, room));
            begin += room;
        } while (begin < text.size());
        lastWasEmpty = text.empty();
    }
    return out;
}

// Builds the whole file in memory from parameterset1, so callers first copy their cell there. As
// nothing reaches the disk here, they can still drop the text when a watch has seen a bad number.
std::string DefinitionFileText(int fullWriter, const std::string& definitionPath) {
    CellDefinition& cell = parameterset1.cellParas;
    std::string out = DefinitionHeaderText();
    deffile::WriteConvergenceSection(out, fullWriter);
    deffile::WriteContactSection(out, cell.leftContact, true, fullWriter, definitionPath);
    // The clamp keeps a count outside the range from indexing past the layers; at zero the two
    // contact sections follow each other directly.
    const int layers = std::clamp(cell.numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        LayerParameters& layer = cell.layer[static_cast<std::size_t>(l)];
        deffile::WriteLayerSection(out, layer, l, fullWriter, definitionPath);
        deffile::WriteDefectBlocks(out, layer);
        deffile::WriteTransitionBlocks(out, layer);
        // Interfaces lie between layers: with three layers, interfaces 0 and 1 follow layers 0 and
        // 1, and the last layer has none.
        if (l < layers - 1) deffile::WriteInterfaceBlocks(out, cell.interface[static_cast<std::size_t>(l)]);
        Put(out, "\n");
    }
    deffile::WriteContactSection(out, cell.rightContact, false, fullWriter, definitionPath);
    deffile::WriteWorkPointSection(out);
    return out;
}

// Writes into a file the caller has opened and still has to close. It returns -1 for a refused
// number, with a message and nothing written, and also for a failed write, without a message.
int SaveDefinitionFile(int fileHandle) {
    parameterset2_to_1(zonnecel);
    ShowCellConversion(zonnecel);
    // Must exist before the text is built, because the section writers report to the innermost
    // watch.
    deffile::NonFiniteWatch watch;
    const std::string text = DefinitionFileText(0, wp.deffilename);
    if (watch.seen()) {
        VELDOErrorMessage(kSaveErrorTitle, watch.Refusal("def-file"));
        return -1;
    }
    return deffile::WriteInLines(fileHandle, text);
}

// Reports failures by message only; the return value is 0 in every case.
int data_naar_file(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;

    ui::FileDialog dialog;
    dialog.directory = VELDO_DEFINITION_DIRECTORY;
    dialog.defaultSpec =
        !wp.deffilename.empty() && !HoldsCaseSensitive(wp.deffilename, ".veldo") ? wp.deffilename : "*.def";
    dialog.typeList = "*.def";
    dialog.title = "Select a file to save this VELDO problem";
    dialog.mode = ui::FILE_SAVE;
    dialog.restrictExtension = true;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = true;
    std::string path;
    const int chosen = ui::FileSelectPopup(dialog, path);
    if (chosen == ui::FILE_NONE) return 0;
    if (chosen < 0) {
        ui::MessagePopup("Error !", "An error occured during selection of the filename.");
        return 0;
    }

    parameterset2_to_1(current_cell);
    ShowCellConversion(current_cell);
    deffile::NonFiniteWatch watch;
    const std::string text = DefinitionFileText(1, path);
    if (watch.seen()) {
        VELDOErrorMessage(kSaveErrorTitle, watch.Refusal("def-file") + "\nfile: " + path);
        return 0;
    }

    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage("Error occured during opening the selected file !",
                          file.error() + "\nfile: " + path);
        return 0;
    }
    // A failed write does not end the save here; it is marked on the file, and the result of
    // Commit decides what is reported.
    if (deffile::WriteInLines(file.handle(), text) < 0) file.MarkFailed(ui::GetFmtIOErrorString(ui::GetFmtIOError()));
    if (file.Commit() < 0) {
        VELDOErrorMessage(kSaveErrorTitle, "The def-file could not be written (" + file.error() +
                                               "); the file on disk was left as it was.\nfile: " + path);
        return 0;
    }

    std::string drive, directory, bare;
    ui::SplitPath(path, drive, directory, bare);
    // The names change only after a successful commit, so a cancelled or failed save leaves the
    // previous definition file current.
    wp.deffilename = path;
    parameterset1.deffilepath = path;
    parameterset1.deffilename = bare;
    InitializeRemarks(path);
    ui::ResetTextBox(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE, bare);
    ui::ProcessDrawEvents();
    return 0;
}

int CheckFileOpens(const std::string& path) {
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file >= 0) {
        ui::CloseFile(file);
        return FILE_OPENS;
    }
    // Asked directly after the failed open, before other file calls can replace the error.
    switch (ui::GetFmtIOError()) {
        case ui::FMT_IO_NOT_FOUND: return FILE_CHECK_NOT_FOUND;
        case ui::FMT_IO_ACCESS_DENIED: return FILE_CHECK_ACCESS_DENIED;
        case ui::FMT_IO_GENERAL: return FILE_CHECK_GENERAL_ERROR;
        default: return FILE_CHECK_OTHER_ERROR;
    }
}
