// Script access to single fields of the active cell `zonnecel` by a dotted argument such as
// "contactr.optical.trans", "layer2.defect1.Et" or "interface1.IFdefect2.capture.hole".
//
// The argument is split at "." into at most four parts. A keyword matches a part that begins
// with it, blind to case, the first match of a table winning; numbers in parts ("layer2",
// "IFdefect3") are the first run of decimal digits, -1 without digits, counted from 1. A set
// (access mode 4) writes in the display units of the cell definition, a get (mode 3) hands the
// field's value to a script variable.
//
// A set never stores a number it could not read: an empty value, a value that is no number, a
// characteristic energy that is not positive or a text longer than its field fail the line with
// a message and leave the cell as it was.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <variant>

struct EnergyDistribution;
struct LayerParameters;
struct ScriptState;

inline constexpr int CELL_ACCESS_GET = 3;
inline constexpr int CELL_ACCESS_SET = 4;

// Value kinds of a field reached.
enum CellValueKind : int {
    CELL_KIND_NONE = 0,
    CELL_KIND_INTEGER = 1,
    CELL_KIND_REAL = 2,
    CELL_KIND_TEXT = 3,
};

// A text field of the cell and the most characters it holds.
struct CellTextField {
    std::string* text = nullptr;
    std::size_t capacity = 0;
};

// A number the cell does not hold as such but that a get can return (a peak density computed
// from a density profile).
struct CellComputedValue {
    double value = 0.0;
};

// Where a field of the cell lies: nowhere, an integer, a real number, a text or a computed value.
using CellField = std::variant<std::monostate, int*, double*, CellTextField, CellComputedValue>;

// An integer the cell takes besides the field when a set of the field succeeds (a filter switched
// on along with its value, a grading law switched to a file along with the file's name).
struct CellSwitchWrite {
    int* target = nullptr;
    int value = 0;
};

// The place a dotted argument reaches, with what a set does besides storing into it.
struct CellFieldLocation {
    CellField field;
    // A report has been made: the line fails and nothing is changed.
    bool refused = false;
    std::array<CellSwitchWrite, 3> switches{};
    int switchCount = 0;
    // A set's value text that is the word "filename" takes the script's file-name variable.
    bool scriptFileNameWord = false;
    // The stored number must be above 0 (a characteristic energy) ...
    bool mustBePositive = false;
    // ... and the peak-to-total ratio of this distribution follows it (its type and width are
    // in the record of which the field is the width).
    EnergyDistribution* ratioOf = nullptr;

    bool reached() const { return !std::holds_alternative<std::monostate>(field); }
    void alsoSet(int* target, int value);
};

// The number in a part: its first run of decimal digits, -1 when it has none (clamped to the int
// range for a very long run).
int NumberInPart(const std::string& part);

// Passes the argument on by its first part ("contact", "layer", "interface"); any other first
// part reaches nothing. `integerValue` receives -1 or the integer a keyword fixes; `refresh` 1
// when a set changes a name shown on the cell panel.
CellFieldLocation ArgumentToCellParameterValue(int* kind, const std::string& part1, const std::string& part2,
                                               const std::string& part3, const std::string& part4, int* integerValue,
                                               int accessMode, const std::string& commandLine,
                                               const std::string& valueText, int* refresh);
CellFieldLocation ArgumentToContactParameter(int* kind, const std::string& part1, const std::string& part2,
                                             const std::string& part3, const std::string& part4, int* integerValue,
                                             int accessMode, const std::string& commandLine,
                                             const std::string& valueText);
// Takes the value, where it needs one, from the command line.
CellFieldLocation ArgumentToInterfaceParameter(int* kind, const std::string& part1, const std::string& part2,
                                               const std::string& part3, const std::string& part4, int* integerValue,
                                               int accessMode, const std::string& commandLine, int* refresh);
CellFieldLocation ArgumentToLayerParameter(int* kind, const std::string& part1, const std::string& part2,
                                           const std::string& part3, const std::string& part4, int* integerValue,
                                           int accessMode, const std::string& commandLine, const std::string& valueText,
                                           int* refresh);
// The bulk defects and the metastable transitions of a layer; their sets write every level of a
// defect themselves and reach no field (kind 0).
CellFieldLocation ArgumentToDefectParameter(LayerParameters* layer, int* kind, const std::string& part2,
                                            const std::string& part3, const std::string& part4, int accessMode,
                                            const std::string& commandLine);
CellFieldLocation ArgumentToMetaDefectParameter(LayerParameters* layer, int* kind, const std::string& part2,
                                                const std::string& part3, const std::string& part4, int accessMode,
                                                const std::string& commandLine);

// Stores the value of a set into the field reached. Returns 0, or -1 after a report (nothing
// stored). With `refresh` set the edit copy becomes the active cell and the cell panel is rebuilt.
int SetValueToCellParameter(int kind, const CellFieldLocation& location, int integerValue, const std::string& valueText,
                            const std::string& commandLine, int refresh);

// Destination of a get: a number for kinds 1 and 2, a text for kind 3.
using CellGetDestination = std::variant<double*, std::string*>;

// Returns the field's value: a number goes to the script variable that `target` names, a text
// becomes the script's file-name variable. Returns 0, or -1 when the target could not take it.
int CellParameterValueToGetVariable(int kind, const CellFieldLocation& location, CellGetDestination destination,
                                    const std::string& argument, const std::string& target, ScriptState* script);
