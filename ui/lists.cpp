// Lists, rings and trees: items with a label, a value and a check mark.
#include <algorithm>

#include "ui/model_internal.h"

namespace ui {
using namespace detail;

namespace {

// Every entry point of this file begins here. A failed lookup passes its own code on, and a
// control of another kind gives UI_ERR_BAD_CONTROL; callers test for a result below zero and then
// return before they use `c`.
int listControl(int panel, int control, Control*& c) {
    if (int st = lookupControl(panel, control, c); st < 0) return st;
    return isListKind(c->kind) ? UI_OK : UI_ERR_BAD_CONTROL;
}

// The size as an int, so that tests against signed indexes work: compared with the unsigned
// size(), -1 would turn into a huge number.
int count(const Control& c) { return static_cast<int>(c.items.size()); }

// Item values take the list's data type (no range applies to items).
bool itemValue(const Control& c, const Value& v, Value& out) {
    // `out` is written only once the conversion has succeeded. Text takes whatever toText makes of
    // the value, so only the two numeric types can refuse one.
    switch (c.type) {
        case DataType::String: out = toText(v); return true;
        case DataType::Int: {
            int i = 0;
            if (!toInt(v, i)) return false;
            out = i;
            return true;
        }
        case DataType::Double: {
            double d = 0.0;
            if (!toDouble(v, d)) return false;
            out = d;
            return true;
        }
    }
    return false;
}

// One past the last item of the subtree of item i.
int subtreeEnd(const Control& c, int i) {
    // Items lie in one flat vector, each parent directly before its descendants, and only `level`
    // tells the nesting. The subtree ends at the first later item that is not deeper. With levels
    // 0,1,2,1,0 the subtree of item 0 ends at 4, that of item 1 at 3.
    int j = i + 1;
    while (j < count(c) && c.items[j].level > c.items[i].level) ++j;
    return j;
}

// Keeps `current` on the same item. With current 2, an insert at 2 pushes that item to 3, while an
// insert at 3 leaves it alone. When nothing was current, the new item becomes so. `pos` must lie
// in 0..count, which the callers ensure.
void insertAt(Control& c, int pos, Item item) {
    c.items.insert(c.items.begin() + pos, std::move(item));
    if (c.current < 0)
        c.current = pos;
    else if (pos <= c.current)
        ++c.current;
}

// Called last by each function that alters a list, when items and `current` agree again; calls
// that fail return before it.
void changed(int panel, int control) { backend().controlChanged(panel, control); }

}  // namespace

// Returns the position of the new item, not UI_OK. Index -1 and index == count both append.
int InsertListItem(int panel, int control, int index, const std::string& label, const Value& value) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < -1 || index > count(*c)) return UI_ERR_BAD_INDEX;
    Item item;
    item.label = label;
    if (!itemValue(*c, value, item.value)) return UI_ERR_BAD_VALUE;
    int pos = index < 0 ? count(*c) : index;
    // In a tree the new item takes the level of the item it pushes down, and so becomes the
    // sibling just before it. This is read before the insert, while `pos` still names that item.
    if (c->kind == ControlKind::Tree && pos < count(*c)) item.level = c->items[pos].level;
    insertAt(*c, pos, std::move(item));
    changed(panel, control);
    return pos;
}

// Changes label and value only: check mark, level, label color and the current index stay. The
// value is converted first, so a refused one leaves the old label too.
int ReplaceListItem(int panel, int control, int index, const std::string& label, const Value& value) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    Value v;
    if (!itemValue(*c, value, v)) return UI_ERR_BAD_VALUE;
    c->items[index].label = label;
    c->items[index].value = std::move(v);
    changed(panel, control);
    return UI_OK;
}

// Deletes up to `n` items from `index` on; a negative `n` means all to the end. In a tree, `n`
// counts subtrees rather than single items.
int DeleteListItem(int panel, int control, int index, int n) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    if (n < 0) n = count(*c);
    // `index` stays put because the following items slide down to it. In a tree with levels
    // 0,1,1,0, index 0 and n 2, the first round removes three items and the second the last one.
    for (int k = 0; k < n && index < count(*c); ++k) {
        // A tree item goes with everything below it.
        int end = c->kind == ControlKind::Tree ? subtreeEnd(*c, index) : index + 1;
        int removed = end - index;
        c->items.erase(c->items.begin() + index, c->items.begin() + end);
        // A current item behind the gap moves down with its neighbors. One that was itself removed
        // hands over to the item now at `index`, or to the last one: deleting item 4 of five while
        // it is current leaves 3.
        if (c->current >= end)
            c->current -= removed;
        else if (c->current >= index)
            c->current = std::min(index, count(*c) - 1);
    }
    if (c->items.empty()) c->current = -1;
    changed(panel, control);
    return UI_OK;
}

int ClearListCtrl(int panel, int control) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    c->items.clear();
    // With -1 the next insert makes its item current.
    c->current = -1;
    changed(panel, control);
    return UI_OK;
}

int GetNumListItems(int panel, int control, int& n) {
    Control* c = nullptr;
    n = 0;
    if (int st = listControl(panel, control, c); st < 0) return st;
    n = count(*c);
    return UI_OK;
}

// An empty list is no error: the result is UI_OK with index -1.
int GetCtrlIndex(int panel, int control, int& index) {
    Control* c = nullptr;
    index = -1;
    if (int st = listControl(panel, control, c); st < 0) return st;
    index = c->items.empty() ? -1 : c->current;
    return UI_OK;
}

// Only an existing item can be chosen; -1 is refused, so this call cannot deselect.
int SetCtrlIndex(int panel, int control, int index) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    c->current = index;
    changed(panel, control);
    return UI_OK;
}

// With duplicate values the lowest index wins. `index` is -1 whenever the call fails.
int GetIndexFromValue(int panel, int control, int& index, const Value& value) {
    Control* c = nullptr;
    index = -1;
    if (int st = listControl(panel, control, c); st < 0) return st;
    for (int i = 0; i < count(*c); ++i)
        if (valuesEqual(c->items[i].value, value)) {
            index = i;
            return UI_OK;
        }
    return UI_ERR_NOT_FOUND;
}

// Gives the label as stored, escape codes included; ParseListLabel separates those from the text.
int GetLabelFromIndex(int panel, int control, int index, std::string& label) {
    Control* c = nullptr;
    label.clear();
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    label = c->items[index].label;
    return UI_OK;
}

// Unlike the other getters, this leaves the output as it was when the call fails.
int GetValueFromIndex(int panel, int control, int index, Value& value) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    value = c->items[index].value;
    return UI_OK;
}

int IsListItemChecked(int panel, int control, int index, int& checked) {
    Control* c = nullptr;
    checked = 0;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    checked = c->items[index].checked ? 1 : 0;
    return UI_OK;
}

int CheckListItem(int panel, int control, int index, int checked) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    c->items[index].checked = checked != 0;
    changed(panel, control);
    return UI_OK;
}

// Splits a label into visible text, colors and a separator flag. Codes may stand anywhere in the
// label, and a later color replaces an earlier one of its kind.
ListLabel ParseListLabel(const std::string& label) {
    ListLabel out;
    // Reads exactly six hex digits at `at`, the first being the highest: "0000FF" gives 255. `v`
    // is set only if all six are valid.
    auto hex = [](const std::string& s, std::size_t at, int& v) {
        if (at + 6 > s.size()) return false;
        int x = 0;
        for (std::size_t i = at; i < at + 6; ++i) {
            char ch = s[i];
            int d = ch >= '0' && ch <= '9'   ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) return false;
            x = x * 16 + d;
        }
        v = x;
        return true;
    };
    for (std::size_t i = 0; i < label.size();) {
        if (label[i] == LIST_ESC) {
            std::string_view rest(label.data() + i + 1, label.size() - i - 1);
            int color = 0;
            if (rest.starts_with("m-")) {
                out.separator = true;
                // Skips the escape character and "m-"; whatever follows still goes into the text.
                i += 3;
                continue;
            }
            if ((rest.starts_with("fg") || rest.starts_with("bg")) && hex(label, i + 3, color)) {
                (rest[0] == 'f' ? out.textColor : out.background) = color;
                // One escape character, two letters and six digits make nine. After the escape,
                // "bg00FF00OK" sets the background to 65280 and leaves "OK" as text.
                i += 9;
                continue;
            }
        }
        // An escape that starts no complete code ends up here and is kept as an ordinary
        // character.
        out.text += label[i++];
    }
    return out;
}

// ---- trees ----

int InsertTreeItem(int panel, int control, TreeRelation relation, int relativeIndex, const std::string& label,
                   int value) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (relativeIndex < -1 || relativeIndex >= count(*c)) return UI_ERR_BAD_INDEX;
    Item item;
    item.label = label;
    if (!itemValue(*c, Value(value), item.value)) return UI_ERR_BAD_VALUE;
    // The default place is the end, with the level a new Item starts with. TREE_TOP keeps both, as
    // does a relativeIndex of -1 unless the relation is TREE_FIRST_CHILD, which puts the item at
    // the front.
    int pos = count(*c);
    if (relativeIndex >= 0) {
        const Item& rel = c->items[relativeIndex];
        // With levels 0,1,2,0 and relative item 0, TREE_CHILD gives position 3 and level 1,
        // TREE_FIRST_CHILD position 1 and level 1, TREE_NEXT_SIBLING position 3 and level 0. Going
        // past the whole subtree keeps existing descendants under their own parents.
        switch (relation) {
            case TREE_TOP: break;
            case TREE_CHILD:
                pos = subtreeEnd(*c, relativeIndex);
                item.level = rel.level + 1;
                break;
            case TREE_FIRST_CHILD:
                pos = relativeIndex + 1;
                item.level = rel.level + 1;
                break;
            case TREE_NEXT_SIBLING:
                pos = subtreeEnd(*c, relativeIndex);
                item.level = rel.level;
                break;
            default: return UI_ERR_BAD_VALUE;
        }
    } else if (relation == TREE_FIRST_CHILD) {
        pos = 0;
    }
    insertAt(*c, pos, std::move(item));
    changed(panel, control);
    return pos;
}

// The first match in tree order wins; with `checkedOnly`, unchecked items of the same value are
// passed over.
int GetTreeItemFromValue(int panel, int control, int value, bool checkedOnly, int& index) {
    Control* c = nullptr;
    index = -1;
    if (int st = listControl(panel, control, c); st < 0) return st;
    for (int i = 0; i < count(*c); ++i)
        if (valuesEqual(c->items[i].value, Value(value)) && (!checkedOnly || c->items[i].checked)) {
            index = i;
            return UI_OK;
        }
    return UI_ERR_NOT_FOUND;
}

int GetTreeItemParent(int panel, int control, int index, int& parent) {
    Control* c = nullptr;
    parent = -1;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    // The parent is the nearest earlier item with a smaller level. An item without one yields
    // UI_OK and -1.
    int level = c->items[index].level;
    for (int i = index - 1; i >= 0; --i)
        if (c->items[i].level < level) {
            parent = i;
            break;
        }
    return UI_OK;
}

int GetTreeItemChildren(int panel, int control, int index, std::vector<int>& children) {
    Control* c = nullptr;
    children.clear();
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < -1 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    // Index -1 asks for the top level, so the whole list is scanned for level 0. Deeper
    // descendants are skipped: with levels 0,1,2,1,0, index 0 gives 1 and 3, and -1 gives 0 and 4.
    int level = index < 0 ? 0 : c->items[index].level + 1;
    int end = index < 0 ? count(*c) : subtreeEnd(*c, index);
    for (int i = index + 1; i < end; ++i)
        if (c->items[i].level == level) children.push_back(i);
    return UI_OK;
}

int GetTreeItemValue(int panel, int control, int index, int& value) {
    Control* c = nullptr;
    value = 0;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    // In a list of another data type the stored value may not convert to an int, which gives
    // UI_ERR_BAD_VALUE.
    return toInt(c->items[index].value, value) ? UI_OK : UI_ERR_BAD_VALUE;
}

int SetTreeItemLabelColor(int panel, int control, int index, int color) {
    Control* c = nullptr;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    // Kept on the item itself, apart from any color code within the label text.
    c->items[index].labelColor = color;
    changed(panel, control);
    return UI_OK;
}

int GetTreeItemLabelColor(int panel, int control, int index, int& color) {
    Control* c = nullptr;
    color = -1;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    color = c->items[index].labelColor;
    return UI_OK;
}

int GetTreeItemLevel(int panel, int control, int index, int& level) {
    Control* c = nullptr;
    level = 0;
    if (int st = listControl(panel, control, c); st < 0) return st;
    if (index < 0 || index >= count(*c)) return UI_ERR_BAD_INDEX;
    level = c->items[index].level;
    return UI_OK;
}

// The active tree item is the same `current` index that plain lists use, so the bounds of
// SetCtrlIndex hold here as well.
int SetTreeActiveItem(int panel, int control, int index) { return SetCtrlIndex(panel, control, index); }

int GetTreeActiveItem(int panel, int control, int& index) { return GetCtrlIndex(panel, control, index); }

}  // namespace ui
