// Tables (1-based cells) and text boxes (lines counted from 0).
#include <algorithm>

#include "ui/model_internal.h"

namespace ui {
using namespace detail;

namespace {

// Shared entry check: a failed lookup passes its own status on, and an existing control of another
// kind gives UI_ERR_BAD_CONTROL. Callers may use c after UI_OK; it points at the model's record,
// so edits through it take effect directly.
int kindControl(int panel, int control, ControlKind kind, Control*& c) {
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    return c->kind == kind ? UI_OK : UI_ERR_BAD_CONTROL;
}

int rowCount(const Control& c) { return static_cast<int>(c.cells.size()); }
int lineCount(const Control& c) { return static_cast<int>(c.lines.size()); }

// An inserted text is at least one (empty) line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines = splitTextLines(text);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

}  // namespace

// ---- tables ----

int InsertTableRows(int panel, int control, int index, int n) {
    // Valid indices run from 1 to the row count + 1, the last one appending like -1. With 3 rows,
    // index 2 gives pos 1, so the new rows land before the old second row.
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    if (n < 0 || index == 0 || index < -1 || index > rowCount(*c) + 1) return UI_ERR_BAD_INDEX;
    // The sum is made in long long because the row count plus a large n could overflow int before
    // the limit is tested.
    if (!tableFits(static_cast<long long>(rowCount(*c)) + n, c->columns)) return UI_ERR_BAD_VALUE;
    int pos = index < 0 ? rowCount(*c) : index - 1;
    // New cells start as the double 0.0, and the row is as wide as the table so that column checks
    // against c->columns hold for it.
    std::vector<Value> row(static_cast<std::size_t>(c->columns), Value(0.0));
    c->cells.insert(c->cells.begin() + pos, static_cast<std::size_t>(n), row);
    backend().controlChanged(panel, control);
    return UI_OK;
}

int DeleteTableRows(int panel, int control, int index, int n) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    if (index < 1 || index > rowCount(*c)) return UI_ERR_BAD_INDEX;
    int pos = index - 1;
    // A count past the end is cut to the rows left: with 5 rows, index 4 and n = 10, pos is 3 and
    // last is 5, so two rows go. A count of 0 removes nothing but still notifies the back end.
    int last = n < 0 || n > rowCount(*c) - pos ? rowCount(*c) : pos + n;
    c->cells.erase(c->cells.begin() + pos, c->cells.begin() + last);
    backend().controlChanged(panel, control);
    return UI_OK;
}

int GetNumTableRows(int panel, int control, int& rows) {
    Control* c = nullptr;
    // Set before the lookup, so the caller reads 0 when the call fails.
    rows = 0;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    rows = rowCount(*c);
    return UI_OK;
}

int GetNumTableColumns(int panel, int control, int& columns) {
    Control* c = nullptr;
    columns = 0;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    columns = c->columns;
    return UI_OK;
}

int SetNumTableColumns(int panel, int control, int columns) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    if (columns < 0 || !tableFits(rowCount(*c), columns)) return UI_ERR_BAD_VALUE;
    c->columns = columns;
    // Existing rows must follow the new width, since cell access tests the column against
    // c->columns and not against the row's own size. Narrowing discards the cells cut off;
    // widening fills with 0.0.
    for (auto& row : c->cells) row.resize(static_cast<std::size_t>(columns), Value(0.0));
    // Formats of removed columns go too; otherwise a column added later under the same number
    // would inherit the old one.
    std::erase_if(c->columnFormats, [columns](const auto& f) { return f.first > columns; });
    backend().controlChanged(panel, control);
    return UI_OK;
}

int SetTableCellVal(int panel, int control, int row, int column, const Value& v) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    if (row < 1 || row > rowCount(*c) || column < 1 || column > c->columns) return UI_ERR_BAD_INDEX;
    // The value is stored with the type it comes in, so a cell can change from number to text.
    c->cells[row - 1][column - 1] = v;
    backend().controlChanged(panel, control);
    return UI_OK;
}

int GetTableCellVal(int panel, int control, int row, int column, Value& v) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    // On a bad index v keeps what the caller had in it, unlike the row and column counts, which
    // are zeroed first.
    if (row < 1 || row > rowCount(*c) || column < 1 || column > c->columns) return UI_ERR_BAD_INDEX;
    v = c->cells[row - 1][column - 1];
    return UI_OK;
}

int SetTableColumnFormat(int panel, int control, int column, int format, int precision) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    if (column < 1 || column > c->columns) return UI_ERR_BAD_INDEX;
    // The range test on format relies on the FORMAT_ constants being consecutive from
    // FORMAT_DECIMAL to FORMAT_HEX.
    if (format < FORMAT_DECIMAL || format > FORMAT_HEX || precision < 0 || precision > 32) return UI_ERR_BAD_VALUE;
    c->columnFormats[column] = {format, precision};
    backend().controlChanged(panel, control);
    return UI_OK;
}

int GetTableColumnFormat(int panel, int control, int column, int& format, int& precision) {
    Control* c = nullptr;
    // These defaults are also the answer for a column with no stored format, which counts as
    // success.
    format = FORMAT_DECIMAL;
    precision = 2;
    if (int st = kindControl(panel, control, ControlKind::Table, c); st < 0) return st;
    if (column < 1 || column > c->columns) return UI_ERR_BAD_INDEX;
    if (auto it = c->columnFormats.find(column); it != c->columnFormats.end()) {
        format = it->second.first;
        precision = it->second.second;
    }
    return UI_OK;
}

// ---- text boxes ----

int GetNumTextBoxLines(int panel, int control, int& lines) {
    Control* c = nullptr;
    lines = 0;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    lines = lineCount(*c);
    return UI_OK;
}

int GetTextBoxLine(int panel, int control, int line, std::string& text) {
    Control* c = nullptr;
    text.clear();
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    if (line < 0 || line >= lineCount(*c)) return UI_ERR_BAD_INDEX;
    text = c->lines[line];
    return UI_OK;
}

int GetTextBoxLineLength(int panel, int control, int line, int& length) {
    std::string text;
    // GetTextBoxLine clears its text before checking anything, so a failure yields length 0 along
    // with the status.
    int st = GetTextBoxLine(panel, control, line, text);
    length = static_cast<int>(text.size());
    return st;
}

int InsertTextBoxLine(int panel, int control, int line, const std::string& text) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    if (line < -1) return UI_ERR_BAD_INDEX;
    // A line past the end appends instead of failing, unlike replacing or deleting, which need an
    // existing line.
    int pos = (line < 0 || line > lineCount(*c)) ? lineCount(*c) : line;
    // A text with line breaks becomes several lines, moving the later ones down by that many.
    auto parts = splitLines(text);
    c->lines.insert(c->lines.begin() + pos, parts.begin(), parts.end());
    backend().controlChanged(panel, control);
    return UI_OK;
}

int ReplaceTextBoxLine(int panel, int control, int line, const std::string& text) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    if (line < 0 || line >= lineCount(*c)) return UI_ERR_BAD_INDEX;
    // Splitting comes before the erase, so the new lines are complete copies by the time the old
    // one goes. One line can turn into several, and an empty text leaves one empty line in its
    // place.
    auto parts = splitLines(text);
    c->lines.erase(c->lines.begin() + line);
    c->lines.insert(c->lines.begin() + line, parts.begin(), parts.end());
    backend().controlChanged(panel, control);
    return UI_OK;
}

int DeleteTextBoxLine(int panel, int control, int line) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    if (line < 0 || line >= lineCount(*c)) return UI_ERR_BAD_INDEX;
    // Later lines move up by one; deleting the sole line leaves the box with a line count of 0.
    c->lines.erase(c->lines.begin() + line);
    backend().controlChanged(panel, control);
    return UI_OK;
}

int ResetTextBox(int panel, int control, const std::string& text) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    setTextBoxText(*c, text);
    // The old selection counted offsets in the replaced text, so it returns to an empty one at the
    // start.
    c->selStart = c->selLength = 0;
    backend().controlChanged(panel, control);
    return UI_OK;
}

int GetTextBoxLineIndexFromOffset(int panel, int control, int offset, int& line) {
    Control* c = nullptr;
    line = -1;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    if (offset < 0) return UI_ERR_BAD_INDEX;
    int start = 0;
    for (int i = 0; i < lineCount(*c); ++i) {
        int end = start + static_cast<int>(c->lines[i].size());  // offset of its line end
        // The inclusive test assigns the position just after a line's last character to that line,
        // which also lets an empty line own one offset.
        if (offset <= end) {
            line = i;
            return UI_OK;
        }
        start = end + 1;
    }
    return UI_ERR_BAD_INDEX;
}

int GetTextBoxSelection(int panel, int control, int& start, int& length) {
    Control* c = nullptr;
    start = length = 0;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    start = c->selStart;
    length = c->selLength;
    return UI_OK;
}

int SetTextBoxSelection(int panel, int control, int start, int length) {
    Control* c = nullptr;
    if (int st = kindControl(panel, control, ControlKind::TextBox, c); st < 0) return st;
    // Offsets are measured on the joined text, so line breaks count towards the limit.
    int size = static_cast<int>(textBoxText(*c).size());
    if (start < 0 || length < 0) return UI_ERR_BAD_VALUE;
    c->selStart = std::min(start, size);
    // Clipped against the already clipped start, so the selection stays inside the text: for 10
    // bytes, start 8 and length 5 become 8 and 2. A start beyond the end gives an empty selection
    // at the end.
    c->selLength = std::min(length, size - c->selStart);
    backend().controlChanged(panel, control);
    return UI_OK;
}

}  // namespace ui
