/*
 * Holds the single record of script variables and the helpers that reset it, resize its vectors
 * and translate slot letters. The rule that ties them together is that a slot's dimension equals
 * the size of its svector, so both are changed in the same step. PutScriptVector fills the same
 * record for results code, which reaches it through the ebScriptVectorPut pointer.
 */
#include "script/script_state.h"

#include <algorithm>
#include <cstring>

#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "results/profile_writers.h"
#include "ui/ui.h"

ScriptState theScript;

namespace {

// The energy-band writer's script get puts its vectors here.
void PutScriptVector(int slot, const std::vector<double>& values, const std::string& title) {
    if (slot < 0 || slot >= SCRIPT_SLOTS) return;
    const auto k = static_cast<std::size_t>(slot);
    ResizeScriptVector(theScript, slot, static_cast<int>(values.size()));
    std::copy(values.begin(), values.end(), theScript.svector[k].begin());
    theScript.name[k] = title.substr(0, SCRIPT_TEXT_LENGTH - 1);
}

// The comma expression stores the hook and yields true, so initialising this constant does the
// registration; theScript is defined above it and is therefore constructed first.
const bool kScriptVectorPutRegistered = (ebScriptVectorPut = &PutScriptVector, true);

}  // namespace

const std::array<const char*, SCRIPT_SLOTS> SCRname = {"xvector", "yvector", "zvector",
                                                       "uvector", "vvector", "wvector"};

void ResizeScriptVector(ScriptState& script, int slot, int length) {
    if (slot < 0 || slot >= SCRIPT_SLOTS) return;
    // A negative length counts as 0, since the cast below would turn it into a huge size.
    length = std::max(length, 0);
    script.dimension[static_cast<std::size_t>(slot)] = length;
    script.svector[static_cast<std::size_t>(slot)].resize(static_cast<std::size_t>(length), 0.0);
}

std::string ScriptFileName(const ScriptState& script) {
    return std::string(script.filename.data(), strnlen(script.filename.data(), script.filename.size()));
}

void SetScriptFileName(ScriptState& script, const std::string& text) {
    // Zeroing the whole field first guarantees the end mark: a text of 300 characters copies 259
    // and leaves the last byte zero.
    script.filename.fill('\0');
    const std::size_t n = std::min(text.size(), script.filename.size() - 1);
    std::memcpy(script.filename.data(), text.data(), n);
}

void InitialiseScriptVariables(ScriptState* script) {
    ScriptState& s = *script;
    s.status = 0;
    s.mode = 0;
    for (int j = 0; j < SCRIPT_SLOTS; ++j) {
        const auto k = static_cast<std::size_t>(j);
        s.index[k] = 0;
        s.value[k] = 0.0;
        // assign overwrites the old elements, which resize would keep.
        s.svector[k].assign(3, 0.0);
        s.dimension[k] = 3;
        s.name[k] = SCRname[k];
    }
    s.loopcounter = 0;
    s.maxiteration = 25;
    s.looperror = 1e30;
    s.maxerror = 0.001;
    SetScriptFileName(s, "defaultfilename");
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SCRIPT_GRAPH, ui::ATTR_DIMMED, 1);
    ui::SetCtrlAttribute(actiepanelhandle, ACTIEPANEL_SCRIPT_RESULT, ui::ATTR_DIMMED, 1);
}

int GetSCRmode(char letter) {
    switch (letter) {
        case 'x':
        case 'X': return 0;
        case 'y':
        case 'Y': return 1;
        case 'z':
        case 'Z': return 2;
        case 'u':
        case 'U': return 3;
        case 'v':
        case 'V': return 4;
        case 'w':
        case 'W': return 5;
        default: return -1;
    }
}

int checkMathValue(const std::string& text, int count, int* slots) {
    if (count < 0 || text.size() < static_cast<std::size_t>(count)) return 0;
    int all = 1;
    for (int i = 0; i < count; ++i) {
        // A bad letter does not end the loop, so each entry is filled: "xqz" with count 3 gives 0,
        // -1, 2 and the result 0.
        slots[i] = GetSCRmode(text[static_cast<std::size_t>(i)]);
        if (slots[i] < 0) all = 0;
    }
    return all;
}
