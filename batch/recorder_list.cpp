// Editing the recorder list.
#include "batch/recorder_list.h"

#include <algorithm>
#include <cstddef>

#include "batch/recorder_codes.h"
#include "batch/recording_store.h"

namespace {

// The stored count is brought into 0..MAX_NUM_RECORDERPARAMETERS before use, so a count outside
// that range cannot lead a loop past the end of `rp`.
int Rows(const Recorder& r) { return std::clamp(r.rpteller, 0, MAX_NUM_RECORDERPARAMETERS); }

// `p` is a copy: the choice itself stays as it is, and type, defect and level pass unchanged into
// each member.
RecorderParameter With(RecorderParameter p, int property, int layer) {
    p.property = property;
    p.layer = layer;
    return p;
}

// Opens a place at `index` by moving the rows from there one place towards the end.
void OpenAt(Recorder& r, int index) {
    // Needs a free row, because row n is written; EditRecorderList checks this before each call.
    const int n = Rows(r);
    // Runs from the end so that a row is copied before it is overwritten. With n = 3 and index =
    // 1, row 2 goes to 3, then row 1 to 2; row 1 keeps its old contents until the caller fills it.
    for (int k = n; k > index; --k)
        copyRecord(&r.rp[static_cast<std::size_t>(k - 1)], &r.rp[static_cast<std::size_t>(k)]);
    r.rpteller = n + 1;
}

}  // namespace

// The result holds at least one row, which EditRecorderList relies on when it takes members[0]
// unasked.
std::vector<RecorderParameter> RecorderGroupMembers(const RecorderParameter& c) {
    auto properties = [&c](std::initializer_list<int> codes) {
        std::vector<RecorderParameter> members;
        for (int p : codes) members.push_back(With(c, p, c.layer));
        return members;
    };
    // For AC rows the layer field carries the part, so each pair sets property and part together.
    auto acPairs = [&c](std::initializer_list<std::pair<int, int>> codes) {
        std::vector<RecorderParameter> members;
        for (const auto& [p, part] : codes) members.push_back(With(c, p, part));
        return members;
    };
    constexpr int RE = REC_LAYER_AC_REAL;
    constexpr int IM = REC_LAYER_AC_IMAGINARY;
    if (c.type == 0 && c.property == 0) return properties({1, 3, 2, 4, 5, 6});
    if (c.type == 1 && c.property == 29) return properties({11, 10, 12, 13});
    if (c.type == 6 && c.property == 122) return properties({118, 110, 111, 112, 113, 114, 115, 116, 117});
    if (c.type == 5 && c.property == 101) return properties({102, 94, 95, 96, 97, 98, 99, 100});
    if (c.type == 2 && c.property == 73) return properties({60, 61, 62, 63, 64, 65, 66, 67, 68, 70, 71, 72, 69});
    // Tested before the plain AC groups below: those keep the layer of the choice, and their
    // members would otherwise still carry REC_LAYER_AC_BOTH.
    if (c.type == 4 && c.layer == REC_LAYER_AC_BOTH) {
        if (c.property == 87)
            return acPairs({{83, RE}, {80, RE}, {81, RE}, {82, RE}, {83, IM}, {80, IM}, {81, IM}, {82, IM}});
        if (c.property == 88) return acPairs({{84, RE}, {85, RE}, {86, RE}, {84, IM}, {85, IM}, {86, IM}});
        if (c.property == 894)
            return acPairs({{893, RE}, {890, RE}, {891, RE}, {892, RE}, {890, IM}, {891, IM}, {892, IM}, {893, IM}});
        // A single AC quantity becomes two rows, real part first: property 83 with layer 23 gives
        // (83, 21) and (83, 22).
        return acPairs({{c.property, RE}, {c.property, IM}});
    }
    // The choice names one part here, and the members keep it: property 87 with layer 21 gives 83,
    // 80, 81 and 82, all with layer 21.
    if (c.type == 4 && c.property == 87) return properties({83, 80, 81, 82});
    if (c.type == 4 && c.property == 88) return properties({84, 85, 86});
    if (c.type == 4 && c.property == 894) return properties({893, 890, 891, 892});
    return {c};
}

RecorderEditResult EditRecorderList(Recorder& r, int selected, int edit, const RecorderParameter& choice) {
    RecorderEditResult result;
    if (edit != REC_EDIT_REPLACE && edit != REC_EDIT_ADD_AFTER && edit != REC_EDIT_INSERT_BEFORE) return result;
    const std::vector<RecorderParameter> members = RecorderGroupMembers(choice);
    const int n = Rows(r);
    // The clamped count is written back even when the selection is refused just below.
    r.rpteller = n;
    result.selected = selected;
    if (n > 0 && (selected < 0 || selected >= n)) return result;
    int next = 0;  // where the next member goes
    std::size_t m = 0;
    // `selected` is not looked at for an empty list, since no row could be selected.
    if (n == 0) {
        copyRecord(&members[0], &r.rp[0]);
        r.rpteller = 1;
        result.firstRow = true;
        result.stored.push_back(0);
        next = 1;
        m = 1;
    } else if (edit == REC_EDIT_REPLACE) {
        copyRecord(&members[0], &r.rp[static_cast<std::size_t>(selected)]);
        result.stored.push_back(selected);
        next = selected + 1;
        m = 1;
    } else {
        next = edit == REC_EDIT_ADD_AFTER ? selected + 1 : selected;
    }
    // Room is tested per member, so a group can be stored in part. Replacing with a group of 6
    // when two rows are free overwrites the selected row, inserts members 1 and 2, and stops at m
    // = 3 with notAdded = 3.
    for (; m < members.size(); ++m) {
        if (Rows(r) >= MAX_NUM_RECORDERPARAMETERS) {
            result.notAdded = static_cast<int>(members.size() - m);
            break;
        }
        OpenAt(r, next);
        copyRecord(&members[m], &r.rp[static_cast<std::size_t>(next)]);
        // Indices noted earlier stay valid, because later members open their places behind them.
        result.stored.push_back(next);
        ++next;
    }
    const int added = static_cast<int>(result.stored.size()) - (result.firstRow || edit == REC_EDIT_REPLACE ? 1 : 0);
    // Adding selects the last stored row and a replace keeps the selection. Inserting 3 members
    // before row 2 fills rows 2, 3 and 4, and the selection follows the old row to 5.
    if (result.firstRow || edit == REC_EDIT_ADD_AFTER)
        result.selected = result.stored.empty() ? selected : result.stored.back();
    else if (edit == REC_EDIT_INSERT_BEFORE)
        result.selected = selected + added;  // the selected row, moved behind the inserted ones
    return result;
}

bool RemoveRecorderRow(Recorder& r, int selected) {
    const int n = Rows(r);
    if (selected < 0 || selected >= n) return false;
    // Front to back, so each row is read before it is overwritten; removing the last row copies
    // nothing and only lowers the count.
    for (int k = selected; k + 1 < n; ++k)
        copyRecord(&r.rp[static_cast<std::size_t>(k + 1)], &r.rp[static_cast<std::size_t>(k)]);
    r.rpteller = n - 1;
    return true;
}

// Only the count changes; the rows and `typeflag` keep their contents.
void ClearRecorderList(Recorder& r) { r.rpteller = 0; }

void SetRecorderTypeFlags(Recorder& r) {
    // Cleared first, so that types whose rows have been removed lose their flag.
    r.typeflag.fill(0);
    for (int k = 0; k < Rows(r); ++k) {
        const int t = r.rp[static_cast<std::size_t>(k)].type;
        // A type outside the flag array, such as the -1 of an empty ring, sets no flag.
        if (t >= 0 && t < NUMBER_OF_RECORD_TYPES) r.typeflag[static_cast<std::size_t>(t)] = 1;
    }
}

bool RecorderListIncompatible(const Recorder& r) {
    bool current = false;
    bool characteristics = false;
    for (int k = 0; k < Rows(r); ++k) {
        const RecorderParameter& p = r.rp[static_cast<std::size_t>(k)];
        current = current || (p.type == 5 && p.property == 90);
        characteristics = characteristics || p.type == 0;
    }
    return current && characteristics;
}
