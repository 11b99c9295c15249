// Shared state of the definition-file reader and writers, used by the section files.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/defaults.h"
#include "model/input_set.h"
#include "ui/format.h"

namespace deffile {

// Everything one read of a definition file sets, held apart from the program's records until the
// read has succeeded.
struct Scratch {
    InputParameters input;
    NWAnalysisSettings nw{};
    int QEmode = 1;
    double incidentpower = 1.0;
    double numberofphotons = 3e22;
    std::vector<std::string> remarks;  // comment lines, for the cell panel's remarks box
    int tunnelKeysAbsent = 1;          // no tunnelling-permission line was read
    // Working point members the file carries.
    int illuminatedfrom = 1;
    int seriesresistance = 0;
    double Rs = 0.0;
    int shuntconductance = 0;
    double Gsh = 0.0;
    int allowreferencechange = 0;
    int Vappliedto = -1;
    int referencesystem = 1;
    // Light settings.
    double Rfront = 0.0;
    double Tfront = 1.0;
    int IPV_Mode = 0;
    int Generation_Mode = 0;
    // Transition headings read: the layer-definition panel shows the controls of these transitions.
    std::array<int, MAX_NUM_METATRANSITIONS> transitionShown{};
    // Series resistance and shunt conductance as read, taken over at the end of the read.
    int pendingRsSwitch = 0;
    double pendingRs = 0.0;
    int pendingGshSwitch = 0;
    double pendingGsh = 0.0;
    // Reader notes: lines whose keyword was known but whose number could not be read, and
    // messages to show once the file has been taken over.
    std::vector<std::string> unreadable;
    std::vector<std::pair<std::string, std::string>> notes;
};

// One read: the open file, the current line and the scratch records.
class Reader {
public:
    Reader(int file, std::string path, Scratch& scratch) : file_(file), path_(std::move(path)), s(scratch) {}

    // Reads the next line that is not empty, blank or a comment. Returns 1, or -1 at the end of
    // the file or on a read error (both reported by the line reader; the end only when asked).
    // `atEnd` tells which of the two happened.
    int Next(bool reportEnd = true);
    bool atEnd() const { return atEnd_; }

    // Refuses the file for `what`, quoting the current line. Returns false.
    bool Refuse(const std::string& what);
    bool refused() const { return refused_; }
    const std::string& path() const { return path_; }

    // Heading tests, blind to case. Begins: at the first character of the line. Holds: in the
    // heading part of the line, the text before its first colon.
    bool Begins(std::string_view keyword) const;
    // The keyword at the first character, in its own letter case.
    bool BeginsExact(std::string_view keyword) const;
    bool Holds(std::string_view text) const;
    // The whole line holds the text (blind to case).
    bool HoldsAnywhere(std::string_view text) const;

    // Numbers of keyword lines. The first number of the line (or the number after the first
    // colon): a line without a readable number keeps the field and is noted; a number beyond the
    // range the program holds (HoldableNumber) refuses the file (false).
    bool Real(double& field);
    bool Integer(int& field);
    bool RealAfterColon(double& field);
    bool IntegerAfterColon(int& field);
    // The same, on a text derived from the line (the noted line is the whole line).
    bool RealIn(const std::string& text, double& field, bool afterColon);
    bool IntegerIn(const std::string& text, int& field, bool afterColon);
    // True when a number of the line lies beyond the range the program holds (HoldableNumber).
    bool HoldsNonFiniteNumber(const std::string& text) const;

    std::string line;
    int laag = 0;  // index of the current layer
    // A read for the batch: longer lines, no remarks, and only what the batch cell needs (the
    // section files leave out what a batch read does not take).
    bool batch = false;
    bool needLayers = false;  // a file without a layer is refused (the loader of a problem)
    bool referenceRead = false;  // a reference line of the working point was read
    bool referenceChangeRead = false;  // the file says whether references may change
    bool materialFile = false;   // a material file: its refusals name it and the layer

private:
    int file_;
    std::string path_;
    bool atEnd_ = false;
    bool refused_ = false;

public:
    Scratch& s;
};

// The rest of the line after its first colon, leading blanks skipped.
std::string TextAfterColon(const std::string& line);
// The file name of a path, without drive and directory.
std::string FileNamePart(const std::string& path);
// True when the bare file name cannot be opened in the directory because it is not found, access
// is denied or a general error occurs (the cases the writers warn about).
bool MissingFromDirectory(const std::string& directory, const std::string& bareName);

// The index of the last name of a table that stands anywhere in the line (any case), or -1.
int LastNameInLine(const std::string& line, const char* const names[], int count);

// Makes the layer panel offer the edit controls of the transitions that a read met.
void ShowTransitionControls(const std::array<int, MAX_NUM_METATRANSITIONS>& shown);

// Sections.
bool ReadConvergenceLine(Reader& r);
// Raises a cell-wide tunnelling switch from a local one of 1 while no tunnelling-permission line
// was read.
void RaiseTunnelSwitch(Scratch& s, int localValue, int ConvergenceParameters::*cellWideSwitch);

// Contact sections: the flags of one section (a flatband line, a Fi_m line were read).
struct ContactReadState {
    bool flatbandRead = false;
    bool fimRead = false;
};
void BeginContactSection(ContactReadState& state);
bool ReadContactLine(Reader& r, ContactParameters& contact, ContactReadState& state);
void EndContactSection(ContactParameters& contact, ContactReadState& state);
void WriteContactSection(std::string& out, const ContactParameters& contact, bool left, int fullWriter,
                         const std::string& definitionPath);

// Layer section: the reader's state across layers, one line, the end-of-read settling of the
// composition, and the writer.
struct LayerReadState {
    int selectedMaterial = 2;  // 0 pure A, 1 pure B, 2 both
    int currentSubmodel = -1;  // absorption index of the latest model or coefficient line
    bool gradingFileArmed = false;
};
void BeginLayer(LayerReadState& state);
// The cut-off wavelengths of the absorption grading from the band gap of a just read "Eg" line:
// 1239.977 nm eV over the gap of pure A and of pure B. A gap that is not a positive number has no
// cut-off wavelength: that end keeps its value and the reader notes it.
void AbsorptionGradingFromBandGap(Reader& r, const Profile& Eg, Profile& grading);
bool ReadLayerLine(Reader& r, LayerParameters& layer, LayerReadState& state);
void SettleCompositionTypes(CellDefinition& cell);
void WriteLayerSection(std::string& out, const LayerParameters& layer, int index, int fullWriter,
                       const std::string& definitionPath);

// Bulk defect blocks: the style and read marks of the blocks of one layer.
struct DefectReadState {
    bool gradedDensity = false;
    bool olderDescription = false;
    bool nleftRead = false;
    bool nrightRead = false;
    // The level-kind line of the current defect and the kind of the first level it names (-1:
    // no such line).
    std::string levelKindLine;
    int levelKindFirst = -1;
    std::string ekarLine;  // the line that gave the width of the energy distribution
};
void OpenDefectBlocks(DefectReadState& state);
// Starts the defect at the layer's srhteller; refuses an eighth defect.
bool BeginDefect(Reader& r, LayerParameters& layer, DefectReadState& state);
bool ReadDefectLine(Reader& r, LayerParameters& layer, DefectReadState& state);
// Ends the defect at the layer's srhteller. The kinds of the levels of a neutral, acceptor or
// donor defect follow from its type; a level-kind line that names another first kind is noted.
// Refuses (false) a distribution over energy whose width Ekar is not above 0: its peak density
// would be infinite.
bool EndDefect(Reader& r, LayerParameters& layer, DefectReadState& state);
std::string OptCaptText(const OpticalCaptureProperties levels[], int count, const std::string& carrier);
// `materialForm` true gives the blocks of a material file: display units (cm), no older density
// lines, and an empty line before the first block.
void WriteDefectBlocks(std::string& out, LayerParameters& layer, bool materialForm = false);

// Metastable blocks: starts the transition of the heading line; one line; the writer.
int BeginTransition(Reader& r, LayerParameters& layer);
bool ReadTransitionLine(Reader& r, LayerParameters& layer, int transition);
// `displayUnits` true writes the unit texts of a material file (cm).
void WriteTransitionBlocks(std::string& out, const LayerParameters& layer, bool displayUnits = false);

// Interface blocks.
bool ReadInterfacePropertiesLine(Reader& r, InterfaceParameters& iface);
struct InterfaceReadState {
    bool referenceRead = false;
};
bool BeginInterfaceDefect(Reader& r, InterfaceParameters& iface);
bool ReadInterfaceDefectLine(Reader& r, InterfaceParameters& iface, InterfaceReadState& state);
void EndInterfaceDefect(InterfaceParameters& iface, InterfaceReadState& state);
void WriteInterfaceBlocks(std::string& out, const InterfaceParameters& iface);

// Working point section: one line (false when refused; `recognised` set when a keyword matched),
// and the writer.
bool ReadWorkPointLine(Reader& r, bool& recognised);
void WriteWorkPointSection(std::string& out);

// A number that is not finite would be written as "inf" or "nan", which no reader takes back as
// the number it was. The writers form the text of a file under a watch: every number that goes
// through Put, a graded line or an absorption model's lines is checked, and a writer whose watch
// saw such a number writes nothing. Watches nest; a number is noted in the innermost one.
class NonFiniteWatch {
public:
    NonFiniteWatch();
    ~NonFiniteWatch();
    NonFiniteWatch(const NonFiniteWatch&) = delete;
    NonFiniteWatch& operator=(const NonFiniteWatch&) = delete;
    bool seen() const { return seen_; }
    // The keyword of the line of the first such number (empty when the line has none).
    const std::string& first() const { return first_; }
    // Notes a number that is not finite, for the line whose keyword `format` begins or, when the
    // format begins with its number, for the unfinished last line of `text`.
    static void Note(std::string_view format, std::string_view text = {});
    // The message of a writer that refuses its file.
    std::string Refusal(const std::string& fileKind) const;

private:
    NonFiniteWatch* outer_;
    bool seen_ = false;
    std::string first_;
};

template <typename T>
bool NotFinite(const T& value) {
    if constexpr (std::is_floating_point_v<T>)
        return !std::isfinite(value);
    else
        return false;
}

// Appends formatted text to `out` (the format without its target field).
template <typename... Args>
void Put(std::string& out, std::string_view format, const Args&... args) {
    if ((NotFinite(args) || ...)) NonFiniteWatch::Note(format, out);
    std::string f = "%s[a]<";
    f += format;
    ui::Fmt(out, f, args...);
}

void WriteConvergenceSection(std::string& out, int fullWriter);

// Writes a text in its lines, so that every line is one checked write. Returns 0 or -1.
int WriteInLines(int fileHandle, const std::string& text);

// The absorption lines of pure A (material 0) or pure B (1): the source, the coefficient lines and
// the model's lines, or the file's name without drive and directory. `fileName` receives that
// name when the source is a file, and is emptied otherwise. `bandGap` is the material's band gap
// as its "Eg" line holds it: the coefficient lines give A and B of the model as a read of the
// written lines sets it up (its parameters as written, with that band gap).
void WriteAbsorptionLines(std::string& out, const LayerAbsorption& a, int material, std::string& fileName,
                          double bandGap);

}  // namespace deffile
