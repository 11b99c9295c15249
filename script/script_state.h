// The script variables: one record shared by every script, nested or not, by the script commands,
// the user function library, the script-variables panel and the script graph.
#pragma once

#include <array>
#include <string>
#include <vector>

inline constexpr int SCRIPT_SLOTS = 6;          // the slots x, y, z, u, v, w
inline constexpr int SCRIPT_TEXT_LENGTH = 260;  // text fields: 259 characters and the end mark

struct ScriptPlotItem;

struct ScriptState {
    int status = 0;       // result of the last user-function call
    int mode = 0;         // a free integer of the script
    int loopcounter = 0;  // the pass of the running file's loop, 0 in the first pass
    int maxiteration = 25;
    std::array<int, SCRIPT_SLOTS> dimension{};  // number of elements of each slot's vector
    std::array<int, SCRIPT_SLOTS> index{};
    std::array<double, SCRIPT_SLOTS> value{};
    // The vector of each slot: always exactly `dimension` elements (see ResizeScriptVector).
    std::array<std::vector<double>, SCRIPT_SLOTS> svector;
    double looperror = 1e30;
    double maxerror = 0.001;
    // Zero-terminated text fields, handed to the user function as they are.
    std::array<char, SCRIPT_TEXT_LENGTH> filename{};
    std::string scriptname;  // full path of the script file being run; not reset
    std::array<std::string, SCRIPT_SLOTS> name;
    ScriptPlotItem* plotlist = nullptr;  // the script graph's plots; not reset here
};

extern ScriptState theScript;

// The default vector names in slot order.
extern const std::array<const char*, SCRIPT_SLOTS> SCRname;

// Resets the script variables (status, mode, the six slots with three zeros each, the loop
// variables and the file name) and dims the action panel's two script-result controls.
// `scriptname` and `plotlist` are left alone.
void InitialiseScriptVariables(ScriptState* script);

// Sets a slot's length and resizes its vector in the same step; new elements are 0.
void ResizeScriptVector(ScriptState& script, int slot, int length);

// The `filename` field as a text, and set from a text (cut to 259 characters).
std::string ScriptFileName(const ScriptState& script);
void SetScriptFileName(ScriptState& script, const std::string& text);

// The slot of a slot letter (x/X 0 ... w/W 5), -1 for any other character.
int GetSCRmode(char letter);

// Fills slots[0 .. count) with the slot of each of the first `count` characters of `text`
// (-1 for a character that is no slot letter). Returns 1 when count is not negative, the text has
// at least `count` characters and all of them are slot letters, else 0; fills nothing when the
// count is negative or the text too short. `slots` must hold `count` entries.
int checkMathValue(const std::string& text, int count, int* slots);
