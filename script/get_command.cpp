/*
 * Answers one get line of a script. ProcessGetCommand splits the argument into words, picks a
 * family of quantities by how the words begin, and hands a GetLine to the function for that
 * family. The data comes from global state: the panels, the cell definition, the list of
 * simulation records, the loaded measurements and the current solver state. A single number
 * usually leaves through GetLine::Store, and a curve is gathered in a VectorResult that HandOver
 * copies into two script vectors. Most refusals report through GetLine::Fail and give -1. Keywords
 * are matched as prefixes, so the order of the tests is part of the logic.
 */
#include "script/get_command.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <vector>

#include "batch/recording_files.h"
#include "model/calculation_variables.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/ids_secondwppanel.h"
#include "model/measurement.h"
#include "model/mesh.h"
#include "model/panels.h"
#include "model/recorder.h"
#include "model/simulation_record.h"
#include "results/generation_extraction.h"
#include "results/profile_writers.h"
#include "script/cell_access.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

constexpr const char* GET_TITLE = "Script get command";
constexpr const char* CHARACTERISTICS_TITLE = "Script command get characteristics";
constexpr const char* ENERGYBANDS_TITLE = "Script get energybands command";
constexpr const char* NOT_RECOGNISED = "The rest of the argument was not recognised";
// The longest word of an argument.
constexpr std::size_t MAX_WORD_LENGTH = 67;
// Thermal energy per kelvin of the script commands: 0.0259 eV at 300 K.
constexpr double KT_PER_KELVIN = 0.0259 / 300.0;
// Shunt resistance reported while the shunt is switched off, ohm cm2.
constexpr double NO_SHUNT = 1e12;

// ---- words ---------------------------------------------------------------------------------

bool Begins(const std::string& word, const char* keyword) { return BeginsWithKeyword(word, keyword); }

// The one-letter keywords "T", "V", "f" and "R" are compared with regard to case.
bool BeginsExactly(const std::string& word, const char* keyword) { return word.rfind(keyword, 0) == 0; }

// Finds the keyword at any position, ignoring case, by lowering copies of both strings. The cast
// to unsigned char is needed because tolower is undefined for negative char values, which bytes
// above 127 can be.
bool Contains(const std::string& word, const char* keyword) {
    std::string w = word;
    std::string k = keyword;
    for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return w.find(k) != std::string::npos;
}

// ---- what one get line works with ----------------------------------------------------------

struct GetLine {
    // The two strings are references to the caller's, so a GetLine must not outlive the
    // ProcessGetCommand call that made it.
    const std::string& argument;
    const std::string& value;
    ScriptState* script;
    std::array<std::string, 4> word;
    // Slots 0 and 1 stay in force unless the first two characters of the value both name a slot.
    int abscissa = 0;  // slot of the abscissa vector
    int ordinate = 1;  // slot of the ordinate vector

    std::string Quoted() const { return "Get-command: get " + argument + " " + value; }
    // Returns -1 so that a family function can report and leave in a single return statement.
    int Fail(const char* title, const std::string& text) const {
        VELDOErrorMessage(title, text);
        return -1;
    }
    // Turns every negative result of PostProcesValue into -1 and everything else into 0, the two
    // results the family functions pass on.
    int Store(double number) const { return PostProcesValue(number, value, script, argument) < 0 ? -1 : 0; }
};

// A curve for two script vectors: `n` points of `x` and `y`, which the result either holds
// itself (`ownX`, `ownY`) or lends from a record that keeps them.
struct VectorResult {
    // HandOver reads x[0] to x[n-1] and y[0] to y[n-1], so n must not exceed either array. With n
    // at 0 the pointers are not read and may stay null.
    int n = 0;
    const double* x = nullptr;
    const double* y = nullptr;
    std::string xlabel;
    std::string ylabel;
    // Point x or y at these only after they are filled, because growing a vector moves its
    // storage. For the same reason a copied VectorResult would still point into the vectors of the
    // one it was copied from.
    std::vector<double> ownX;
    std::vector<double> ownY;
};

// The points an array holds of a count a record states: never more than the array has.
int HeldPoints(int stated, std::initializer_list<const std::vector<double>*> arrays) {
    // A negative stated count becomes 0. For example, a record that states 50 points with arrays
    // of 40 and 45 gives 40.
    int n = std::max(stated, 0);
    for (const std::vector<double>* a : arrays) n = std::min(n, static_cast<int>(a->size()));
    return n;
}

// Stores a vector result into the line's vector pair. A slot already as long as the result is not
// resized; when both letters name one slot it ends holding the ordinate and its label.
int HandOver(const GetLine& g, const VectorResult& r) {
    // Copies the points, so lent arrays need to live only until this returns. An empty result is
    // still a result: both slots are brought to length 0 and get the new labels.
    ScriptState& s = *g.script;
    const auto a = static_cast<std::size_t>(g.abscissa);
    const auto o = static_cast<std::size_t>(g.ordinate);
    if (s.dimension[a] != r.n) ResizeScriptVector(s, g.abscissa, r.n);
    if (s.dimension[o] != r.n) ResizeScriptVector(s, g.ordinate, r.n);
    // The abscissa is written before the ordinate in each pass, and the names below follow the
    // same order. That order decides what remains when both slots are the same.
    for (int i = 0; i < r.n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        s.svector[a][k] = r.x[i];
        s.svector[o][k] = r.y[i];
    }
    // Labels are cut to one character less than SCRIPT_TEXT_LENGTH.
    s.name[a] = r.xlabel.substr(0, SCRIPT_TEXT_LENGTH - 1);
    s.name[o] = r.ylabel.substr(0, SCRIPT_TEXT_LENGTH - 1);
    return 0;
}

// ---- settings ------------------------------------------------------------------------------

double Shown(int panel, int control) {
    // Starts at 0, so a read that writes nothing yields 0 and not an undefined number.
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// The integer counterpart of Shown. The variable handed to GetCtrlVal is an int here, and the
// on/off switches are read through it.
int SwitchShown(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

// Family 1: a field of the active cell.
int CellDefinitionField(const GetLine& g) {
    // The work is done in two calls: the first turns the four words into a location and a kind,
    // the second moves the value at that location to the script variable. The kind decides which
    // buffer goes along.
    int kind = 0;
    int integer = -1;
    int refresh = 0;
    const std::string line = "get " + g.argument + " " + g.value;
    const CellFieldLocation location = ArgumentToCellParameterValue(&kind, g.word[0], g.word[1], g.word[2], g.word[3],
                                                                    &integer, CELL_ACCESS_GET, line, g.value, &refresh);
    // A refused location ends in -1, whereas one that was merely not reached counts as success and
    // leaves the script variable untouched by this function.
    if (location.refused) return -1;
    if (!location.reached()) return 0;
    double number = 0.0;
    std::string text = "a filename";
    // The pointer passed must suit the kind: a double for integer and real fields, a string for
    // text. Any other kind falls through to the final return with nothing handed over.
    if (kind == CELL_KIND_INTEGER || kind == CELL_KIND_REAL)
        return CellParameterValueToGetVariable(kind, location, &number, g.argument, g.value, g.script);
    if (kind == CELL_KIND_TEXT)
        return CellParameterValueToGetVariable(kind, location, &text, g.argument, g.value, g.script);
    return 0;
}

// The second working point (second word "initialw...").
int SecondWorkingPoint(const GetLine& g) {
    // Words three and four choose the control. Unlike the refusals in ActionSetting, a combination
    // that matches nothing here stores the initial 0 and reports no error. The kT branch derives
    // its value from the temperature: 300 K gives 300 * 0.0259 / 300 = 0.0259 eV.
    const int p = secondwppanelhandle;
    const std::string& w3 = g.word[2];
    const std::string& w4 = g.word[3];
    double number = 0.0;
    if (Begins(w3, "temp") || BeginsExactly(w3, "T"))
        number = Shown(p, SECONDWPPANEL_TEMPERATURE);
    else if (Begins(w3, "kT"))
        number = Shown(p, SECONDWPPANEL_TEMPERATURE) * KT_PER_KELVIN;
    else if (Begins(w3, "volt") || BeginsExactly(w3, "V"))
        number = Shown(p, SECONDWPPANEL_VOLTAGE);
    else if (Begins(w3, "spectrumc") && (Begins(w4, "short") || Begins(w4, "lambda1") || Begins(w4, "lambdas")))
        number = Shown(p, SECONDWPPANEL_CUTOFF_SHORT);
    else if (Begins(w3, "spectrumc") && (Begins(w4, "long") || Begins(w4, "lambda2") || Begins(w4, "lambdal")))
        number = Shown(p, SECONDWPPANEL_CUTOFF_LONG);
    else if (Begins(w3, "intensity") && Begins(w4, "ND"))
        number = Shown(p, SECONDWPPANEL_ND);
    else if (Begins(w3, "intensity") && (BeginsExactly(w4, "T") || Begins(w4, "trans")))
        number = Shown(p, SECONDWPPANEL_TRANSMISSION);
    else if (Begins(w3, "gen") && Begins(w4, "att"))
        number = Shown(p, SECONDWPPANEL_ATTENUATION);
    return g.Store(number);
}

// Family 2: the working point and illumination of the action panel.
int ActionSetting(const GetLine& g) {
    // The second word picks a group and the third the control within it. An unknown second word
    // reaches the Fail at the end, as does an unknown third word after "spectrumc", "intensity" or
    // "gen". In the "work", "Pin" and "Jideal" groups an unknown third word stores 0 instead.
    const int p = actiepanelhandle;
    const std::string& w2 = g.word[1];
    const std::string& w3 = g.word[2];
    if (Begins(w2, "work")) {
        double number = 0.0;
        if (Begins(w3, "temp") || BeginsExactly(w3, "T"))
            number = Shown(p, ACTIEPANEL_TEMPERATURE);
        else if (Begins(w3, "kT"))
            number = Shown(p, ACTIEPANEL_TEMPERATURE) * KT_PER_KELVIN;
        else if (Begins(w3, "volt") || BeginsExactly(w3, "V"))
            number = Shown(p, ACTIEPANEL_VOLTAGE);
        else if (Begins(w3, "freq") || BeginsExactly(w3, "f"))
            number = Shown(p, ACTIEPANEL_FREQUENCY);
        return g.Store(number);
    }
    // Three spellings are accepted for the short-wavelength cut-off, and three more below for the
    // long one. "lambda1" and "lambdas" mean the short side, "lambda2" and "lambdal" the long
    // side.
    if (Begins(w2, "spectrumc") && (Begins(w3, "short") || Begins(w3, "lambda1") || Begins(w3, "lambdas")))
        return g.Store(Shown(p, ACTIEPANEL_CUTOFF_SHORT));
    if (Begins(w2, "spectrumc") && (Begins(w3, "long") || Begins(w3, "lambda2") || Begins(w3, "lambdal")))
        return g.Store(Shown(p, ACTIEPANEL_CUTOFF_LONG));
    if (Begins(w2, "intensity") && Begins(w3, "ND")) return g.Store(Shown(p, ACTIEPANEL_ND));
    // Two tests are needed because the capital T is compared with regard to case: a lower-case
    // "trans" is caught only by the second one.
    if (Begins(w2, "intensity") && (BeginsExactly(w3, "T") || Begins(w3, "trans")))
        return g.Store(Shown(p, ACTIEPANEL_TRANSMISSION));
    if (Begins(w2, "gen") && Begins(w3, "att")) return g.Store(Shown(p, ACTIEPANEL_ATTENUATION));
    // "after_cutoff_and_ND" must be tested before "after_cutoff", which is a prefix of it; the
    // other way round it would return the power before the ND filter. "in_cell" reads the same
    // control as "after_cutoff_and_ND".
    if (Begins(w2, "Pin")) {
        double number = 0.0;
        if (Begins(w3, "from_lamp"))
            number = Shown(p, ACTIEPANEL_P_SPECTRUM);
        else if (Begins(w3, "after_cutoff_and_ND"))
            number = Shown(p, ACTIEPANEL_P_INCIDENT);
        else if (Begins(w3, "after_cutoff"))
            number = Shown(p, ACTIEPANEL_P_AFTERCUTOFF);
        else if (Begins(w3, "in_cell"))
            number = Shown(p, ACTIEPANEL_P_INCIDENT);
        return g.Store(number);
    }
    // "after_attenuation" and "in_cell" are two names for the same control.
    if (Begins(w2, "Jideal")) {
        double number = 0.0;
        if (Begins(w3, "in_genfile"))
            number = Shown(p, ACTIEPANEL_IDEAL_CURRENT);
        else if (Begins(w3, "after_attenuation") || Begins(w3, "in_cell"))
            number = Shown(p, ACTIEPANEL_ATTENUATED_CURRENT);
        return g.Store(number);
    }
    // The second working point has its own panel, and there the quantity is named one word later,
    // in words three and four.
    if (Begins(w2, "initialw")) return SecondWorkingPoint(g);
    return g.Fail("Error in interpreting a script get action command", g.Quoted() + "\n" + NOT_RECOGNISED);
}

// Family 3: the external series and shunt resistance.
int ExternalResistance(const GetLine& g) {
    const int p = actiepanelhandle;
    const std::string& w2 = g.word[1];
    // This one switch governs both Rsh and Gsh, so the two answers agree: when it is off, Rsh
    // gives the large NO_SHUNT value and Gsh gives 0.
    const bool shunt = SwitchShown(p, ACTIEPANEL_GSH_ON) != 0;
    // The length test keeps "Rsh" out, since it also begins with "Rs". A series resistance that is
    // switched off is reported as 0, whatever number its field still shows.
    if (w2.size() == 2 && Begins(w2, "Rs"))
        return g.Store(SwitchShown(p, ACTIEPANEL_RS_ON) != 0 ? Shown(p, ACTIEPANEL_RS) : 0.0);
    if (Begins(w2, "Rsh")) return g.Store(shunt ? Shown(p, ACTIEPANEL_RSH) : NO_SHUNT);
    if (Begins(w2, "Gsh")) return g.Store(shunt ? Shown(p, ACTIEPANEL_GSH) : 0.0);
    return g.Fail("Error in interpreting a script get external command", g.Quoted() + "\n" + NOT_RECOGNISED);
}

// Family 4: the front reflection and transmission of the cell panel.
int FrontReflection(const GetLine& g) {
    // "refl" and "trans" are matched as keywords, while the single letters R and T must be
    // capitals.
    const std::string& w2 = g.word[1];
    if (Begins(w2, "refl") || BeginsExactly(w2, "R")) return g.Store(Shown(cellpanelhandle, CELLPANEL_RFRONT));
    if (Begins(w2, "trans") || BeginsExactly(w2, "T")) return g.Store(Shown(cellpanelhandle, CELLPANEL_TFRONT));
    return g.Fail("Error in interpreting a script get internal command", g.Quoted() + "\n" + NOT_RECOGNISED);
}

// Family 5: the photon flux and power of the QE simulation.
int QEIllumination(const GetLine& g) {
    // ProcessGetCommand has already matched "numerical" and "qe", so only the third word is left
    // to decide.
    const std::string& w3 = g.word[2];
    if (Begins(w3, "photonflux")) return g.Store(Shown(numericalpanelhandle, NUMERICALPANEL_QE_PHOTONS));
    if (Begins(w3, "photonpower")) return g.Store(Shown(numericalpanelhandle, NUMERICALPANEL_QE_POWER));
    return g.Fail("Error in interpreting a script get numerical command", g.Quoted() + "\n" + NOT_RECOGNISED);
}

// ---- results of the last calculation -------------------------------------------------------

// The newest record of the result list; null when there is none.
const SimulationRecord* LastRecord() {
    // Walks the whole list from its head, so the cost grows with the number of records. The
    // pointer is lent: the list keeps ownership, and it is valid only as long as the record stays
    // in the list.
    const SimulationRecord* r = pointer_naar_eerste.get();
    while (r != nullptr && r->next) r = r->next.get();
    return r;
}

// Either request will do for the characteristics, the I-V curve and the recombination currents.
bool IVOrCV(const SimulationRecord& r) {
    return r.requests[REQUEST_IV].enabled != 0 || r.requests[REQUEST_CV].enabled != 0;
}

// Family 6: the I-V parameters of the last calculation.
int Characteristics(const GetLine& g) {
    // Two separate checks: no current record means nothing has been calculated and is reported,
    // while an empty result list returns 0 without a message and without storing anything.
    if (pointer_naar_huidige == nullptr)
        return g.Fail(CHARACTERISTICS_TITLE, "No IV-calculation is made yet\ncell characteristics not defined");
    const SimulationRecord* r = LastRecord();
    if (r == nullptr) return 0;
    if (!IVOrCV(*r))
        return g.Fail(CHARACTERISTICS_TITLE,
                      "The last calculation was not an IV or CV-calculation\ncell characteristics not defined");
    const IVParameterSet& p = r->ivparameters;
    // Each row pairs a number with the flag that tells whether it was determined. A new
    // characteristic needs only a new row, provided no earlier keyword is a prefix of its own.
    struct Row {
        const char* keyword;
        double number;
        int found;
        const char* message;
    };
    // The efficiency and the maximum power point are found together.
    const Row rows[] = {
        {"eta", p.eta, p.etavalid, "eta could not be determined from the last IV calculation; eta = 0 returned"},
        {"jsc", p.Jsc, p.Jscvalid, "Jsc could not be determined from the last IV calculation; Jsc = 0 returned"},
        {"voc", p.Voc, p.Vocvalid, "Voc could not be determined from the last IV calculation; Voc = 0 returned"},
        {"ff", p.FF, p.FFvalid, "FF could not be determined from the last IV calculation; FF = 0 returned"},
        {"vmpp", p.V_MPP, p.etavalid, "MPP could not be determined from the last IV calculation; Vmpp = 0 returned"},
        {"jmpp", p.J_MPP, p.etavalid, "MPP could not be determined from the last IV calculation; Jmpp = 0 returned"},
    };
    for (const Row& row : rows) {
        if (!Begins(g.word[1], row.keyword)) continue;
        if (row.found != 0) return g.Store(row.number);
        // A quantity that could not be determined is reported and still written as 0, so the
        // variable does not keep an older value. The result is -1 even when that store succeeds.
        VELDOErrorMessage(CHARACTERISTICS_TITLE, row.message);
        g.Store(0.0);
        return -1;
    }
    return g.Fail("Error in interpreting a script get characteristics command",
                  g.Quoted() + "\nThe second part of the argument was not recognised");
}

// The nodes of layer `layer` (from 1) in the current solver state; false, reported, when the
// mesh does not hold that layer.
bool MeshLayer(const GetLine& g, int layer, LayerNodes& nodes) {
    // Layers count from 1 in scripts and from 0 in NodesOfLayer. The node range is checked as well
    // as the layer number: with first 40 and count 11 the last node is 50, so the mesh must hold
    // at least 51 nodes. Callers may index x_um with these nodes only after a true result; on
    // false the message has already been given.
    const MeshData& mesh = currentCalcVars.mesh;
    if (layer >= 1 && layer <= mesh.numberOfLayers) {
        nodes = NodesOfLayer(mesh, layer - 1);
        if (nodes.count > 0 && nodes.first >= 0 && nodes.first + nodes.count <= std::min(mesh.N, MAX_NUM_MESHPOINTS))
            return true;
    }
    g.Fail(CHARACTERISTICS_TITLE,
           ui::Format("In this problem there are %i layers; layer %i is not defined", mesh.numberOfLayers, layer));
    return false;
}

// Family 7: the mesh boundaries of a layer.
int LayerBoundary(const GetLine& g) {
    // The layer number is part of the first word, as in "layer2". A negative result is turned into
    // 0, which the range test below refuses, so the message then names layer 0.
    int layer = NumberInPart(g.word[0]);
    if (layer < 0) layer = 0;
    // This checks against the layers of the cell definition, and MeshLayer checks again against
    // the mesh of the solver state. The two counts are held separately and need not agree.
    if (layer < 1 || layer > zonnecel.numberoflayers)
        return g.Fail(CHARACTERISTICS_TITLE, ui::Format("In this problem there are %i layers; layer %i is not defined",
                                                        zonnecel.numberoflayers, layer));
    const std::string& w2 = g.word[1];
    const bool left = Begins(w2, "leftindex") || Begins(w2, "leftx");
    const bool right = Begins(w2, "rightindex") || Begins(w2, "rightx");
    // The caller sends any second word here that contains "left" or "right". One that does not
    // begin with one of the four keywords stores 0.
    if (!left && !right) return g.Store(0.0);
    LayerNodes nodes;
    if (!MeshLayer(g, layer, nodes)) return -1;
    // The last node is first + count - 1: first 40 and count 11 give 50.
    const int node = left ? nodes.first : nodes.first + nodes.count - 1;
    // The index is returned as the mesh counts it, from 0, not from 1 as the layers are.
    if (Begins(w2, "leftindex") || Begins(w2, "rightindex")) return g.Store(node);
    return g.Store(currentCalcVars.mesh.x_um[static_cast<std::size_t>(node)]);
}

// Family 9: the position of the last node of the last layer.
int CellLength(const GetLine& g) {
    // Returns a position, which equals the length of the cell if the mesh starts at x = 0. If the
    // mesh has fewer layers than the cell definition, MeshLayer reports it and nothing is stored.
    LayerNodes nodes;
    if (!MeshLayer(g, zonnecel.numberoflayers, nodes)) return -1;
    return g.Store(currentCalcVars.mesh.x_um[static_cast<std::size_t>(nodes.first + nodes.count - 1)]);
}

// Family 10: the optical generation profile of the current solver state.
int GenerationProfile(const GetLine& g) {
    // Must come first, because the profile is passed on to ExtractGeneration below.
    if (currentCalcVars.gp == nullptr)
        return g.Fail(GET_TITLE, "No generation profile is defined\ngx vector not defined; nothing returned");
    VectorResult r;
    r.ownY = ExtractGeneration(&currentCalcVars, currentCalcVars.gp, 1e-6);
    // The count is held to the shortest of the extracted profile, the mesh's node count and
    // MAX_NUM_MESHPOINTS. The abscissa is lent by the mesh while the ordinate belongs to the
    // result.
    r.n = std::min(static_cast<int>(r.ownY.size()), std::clamp(currentCalcVars.mesh.N, 0, MAX_NUM_MESHPOINTS));
    r.x = currentCalcVars.mesh.x_um.data();
    r.y = r.ownY.data();
    // The escapes are single-byte codes for the micro sign and the superscripts. A hex escape
    // takes in every hex digit that follows, so a letter from a to f must not come directly after
    // one; the "m", "." and ")" used in these labels end it.
    r.xlabel = "distance(\xB5m)";
    r.ylabel = "Generation(#/cm\xB3.s)";
    return HandOver(g, r);
}

// Families 13, 14 and 16 to 19: a curve of the last record.
struct CurveFamily {
    // The pointers to members name the two arrays of a record without needing a record, which lets
    // one function, Curve, serve every row.
    const char* keyword;
    int request;  // the request whose points count
    bool ivOrCv;  // an I-V or a C-V request is needed; otherwise `request` itself
    const std::vector<double> SimulationRecord::*x;
    const std::vector<double> SimulationRecord::*y;
    const char* xlabel;
    const char* ylabel;
    const char* missing;
};

// Paired quantities share an abscissa: cv and gv both use cv_as, cf and gf both use cf_as. The
// "recombination" keyword has no row here because its values need a conversion and a second word.
const CurveFamily CURVES[] = {
    {"iv", REQUEST_IV, true, &SimulationRecord::iv_as, &SimulationRecord::ivcurrent, "V (V)", "J (mA/cm\xB2)",
     "The last calculation did not contain an IV or CV-calculation\niv vector not defined; nothing returned"},
    {"cv", REQUEST_CV, false, &SimulationRecord::cv_as, &SimulationRecord::cvcap, "V (V)", "C (nF/cm\xB2)",
     "The last calculation did not contain a CV-calculation\ncv vector not defined; nothing returned"},
    {"gv", REQUEST_CV, false, &SimulationRecord::cv_as, &SimulationRecord::cvcon, "V (V)", "G (S/cm\xB2)",
     "The last calculation did not contain a CV-calculation\ngv vector not defined; nothing returned"},
    {"cf", REQUEST_CF, false, &SimulationRecord::cf_as, &SimulationRecord::cfcap, "f (Hz)", "C (nF/cm\xB2)",
     "The last calculation did not contain a CF-calculation\ncf vector not defined; nothing returned"},
    {"gf", REQUEST_CF, false, &SimulationRecord::cf_as, &SimulationRecord::cfcon, "f (Hz)", "G (S/cm\xB2)",
     "The last calculation did not contain a CF-calculation\ngf vector not defined; nothing returned"},
    {"qe", REQUEST_QE, false, &SimulationRecord::qe_as, &SimulationRecord::qe, "lambda (nm)", "IQE (%)",
     "The last calculation did not contain a QE-calculation\nqe vector not defined; nothing returned"},
};

int Curve(const GetLine& g, const SimulationRecord& r, const CurveFamily& c) {
    const bool present = c.ivOrCv ? IVOrCV(r) : r.requests[static_cast<std::size_t>(c.request)].enabled != 0;
    if (!present) return g.Fail(GET_TITLE, c.missing);
    // References into the record, not copies. They hold because HandOver copies the points before
    // this function returns.
    const std::vector<double>& x = r.*(c.x);
    const std::vector<double>& y = r.*(c.y);
    VectorResult v;
    // Only the points the sweep computed: a sweep cut short leaves the rest unwritten.
    v.n = HeldPoints(r.requests[static_cast<std::size_t>(c.request)].ndone, {&x, &y});
    v.x = x.data();
    v.y = y.data();
    v.xlabel = c.xlabel;
    v.ylabel = c.ylabel;
    return HandOver(g, v);
}

// Family 15: the recombination currents of the I-V curve, from A/m2 to mA/cm2.
int Recombination(const GetLine& g, const SimulationRecord& r) {
    // The second word chooses the mechanism. The values are converted into an array the result
    // owns, so the record itself keeps its A/m2, and the voltages are lent unchanged.
    if (!IVOrCV(r))
        return g.Fail(GET_TITLE,
                      "The last calculation did not contain an IV or CV-calculation\nrecv vector not defined; "
                      "nothing returned");
    struct Part {
        const char* keyword;
        const std::vector<double> SimulationRecord::*y;
        const char* label;
    };
    const Part parts[] = {{"tot", &SimulationRecord::ivbulk, "Rec total (mA/cm\xB2)"},
                          {"SRH", &SimulationRecord::recSRH, "Rec SRH (mA/cm\xB2)"},
                          {"rad", &SimulationRecord::recRadiative, "Rec Radiative (mA/cm\xB2)"},
                          {"Aug", &SimulationRecord::recAuger, "Rec Auger (mA/cm\xB2)"}};
    for (const Part& part : parts) {
        if (!Begins(g.word[1], part.keyword)) continue;
        const std::vector<double>& y = r.*(part.y);
        VectorResult v;
        v.n = HeldPoints(r.requests[REQUEST_IV].ndone, {&r.rec_v_as, &y});
        v.ownY.resize(static_cast<std::size_t>(v.n));
        // 1 A/m2 is 1000 mA spread over 10000 cm2, hence the factor 0.1: 250 A/m2 becomes 25
        // mA/cm2.
        for (int i = 0; i < v.n; ++i) v.ownY[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] * 0.1;
        v.x = r.rec_v_as.data();
        v.y = v.ownY.data();
        v.xlabel = "V (V)";
        v.ylabel = part.label;
        return HandOver(g, v);
    }
    return g.Fail(GET_TITLE,
                  "The second part of the argument of recv command not recognised\nrecv vector not defined; nothing "
                  "returned");
}

// Family 20: one recorded quantity of the last recording, chosen by the script's mode.
int Recorded(const GetLine& g) {
    const RecordingResults& rec = resultsofrecording;
    const int rows = rec.recorddef.rpteller;
    // The script's mode is the row number, counted from 0: with 3 recorded quantities 0, 1 and 2
    // are valid, and 3 is refused.
    const int k = g.script->mode;
    if (k < 0 || k >= rows)
        return g.Fail(GET_TITLE, ui::Format("Invalid mode number: mode (%i) should be positive and smaller than the "
                                            "number of records (%i)",
                                            k, rows));
    const RecorderParameter row = rec.recorddef.rp[static_cast<std::size_t>(k)];
    // MakeRecordText works on a copy, so the definition stored with the recording cannot be
    // altered by it. If it fails, the curve is still returned, with an empty label.
    Recorder def = rec.recorddef;
    std::string label;
    if (MakeRecordText(def, k, &label) < 0) label.clear();
    VectorResult v;
    v.ylabel = label;
    // The stated step count is limited to the steps actually held, so the indexing below stays in
    // range.
    const int steps = std::min(rec.stepcount, static_cast<int>(rec.steps.size()));
    // These three types give one number per recorded step, set against the step number. The other
    // types give a profile over the mesh, and for those only the first step is returned.
    if (row.type == 0 || row.type == 5 || row.type == 6) {
        // The recording's first record, while the result list still holds it.
        const SimulationRecord* record = nullptr;
        // The remembered pointer is only compared with the records in the list, not followed,
        // since that record may have been removed. If it is not found, record stays null, the loop
        // below does not run and an empty curve is handed over.
        for (const SimulationRecord* r = pointer_naar_eerste.get(); r != nullptr; r = r->next.get())
            if (r == rec.firstrecord) record = r;
        // Steps and list records advance together, and the first record not marked as recording
        // ends the curve. With 5 steps but only 3 marked records in a row, the result has 3 points
        // at x = 0, 1 and 2.
        for (int i = 0; record != nullptr && record->recording != 0 && i < steps; ++i, record = record->next.get()) {
            v.ownX.push_back(i);
            v.ownY.push_back(getRecordData(row, rec.steps[static_cast<std::size_t>(i)], nullptr));
        }
        v.n = static_cast<int>(v.ownX.size());
        // Taken after the loop, because push_back may have moved the storage.
        v.x = v.ownX.data();
        v.y = v.ownY.data();
        v.xlabel = "batch simulation no.";
        return HandOver(g, v);
    }
    v.xlabel = "distance(\xB5m)";
    if (steps > 0) {
        const RecordedStep& first = rec.steps[0];
        RecordView view;
        getRecordData(row, first, &view);
        // n stays 0 unless the view was assigned and has data. Otherwise it is limited by the
        // view's own count, the nodes of that step's mesh and MAX_NUM_MESHPOINTS.
        if (view.assigned != 0 && view.data != nullptr)
            v.n = std::clamp(std::min(view.count, first.mesh.N), 0, MAX_NUM_MESHPOINTS);
        v.x = first.mesh.x_um.data();
        v.y = view.data;
    }
    return HandOver(g, v);
}

// Family 21: the energy-band quantities of the current solver state.
int EnergyBands(const GetLine& g) {
    const std::string& w2 = g.word[1];
    const char* const noCalculation = "No calculation has been done so far: energy diagramme data not (yet) available";
    // Must precede the table, where "Jtot" would match this word too and return a curve. It is the
    // one quantity here that is stored as a single number.
    if (Begins(w2, "Jtotal_scalar")) {
        // A mesh of more than two nodes is the sign that a calculation has been done; the curves
        // use the same test further down.
        if (currentCalcVars.mesh.N > 2) return g.Store(currentCalcVars.J_median);
        return g.Fail(ENERGYBANDS_TITLE, noCalculation);
    }
    struct Code {
        const char* keyword;
        int code;
    };
    // The first matching prefix wins, so longer keywords must stand before their own beginnings:
    // "netdoping" before "n", "Jntunnel" before "Jn", "EC", "EV", "EFn" and "EFp" before "E".
    // Placed earlier, "E" would take all four of those.
    static constexpr Code codes[] = {{"EC", 11},
                                     {"EV", 10},
                                     {"EFn", 12},
                                     {"EFp", 13},
                                     {"netdoping", 17},
                                     {"n", 14},
                                     {"p", 15},
                                     {"chargeindef", 16},
                                     {"chargedensity", 18},
                                     {"E", 19},
                                     {"field", 19},
                                     {"Jntunnel", 30},
                                     {"Jptunnel", 31},
                                     {"Jn", 20},
                                     {"Jp", 21},
                                     {"Jtot", 22},
                                     {"gen", 23},
                                     {"rec", 24},
                                     {"cumulativeGeneration", 25},
                                     {"cumulativeRecombination_LR", 27},
                                     {"cumulativeRecombination_RL", 28},
                                     {"cumulativeRecombinatioin", 26}};
    int code = -1;
    for (const Code& c : codes) {
        if (Begins(w2, c.keyword)) {
            code = c.code;
            break;
        }
    }
    if (code < 0) return g.Fail(ENERGYBANDS_TITLE, "Second part of argumnet not recognised: " + w2);
    if (currentCalcVars.mesh.N <= 2) return g.Fail(ENERGYBANDS_TITLE, noCalculation);
    // The quantity and both slots are packed into one number, and this route does not use
    // HandOver. EC has code 11, so with slots 0 and 1 the mode is 12 * EB_SCRIPTGET_BASE + 1. The
    // ordinate takes the units digit, so slot numbers must stay below 10 for the pair to be told
    // apart.
    const int mode = EB_SCRIPTGET_BASE * (code + 1) + 10 * g.abscissa + g.ordinate;
    return eb_naar_file(mode, -1, &currentCalcVars, nullptr);
}

// Family 11: a loaded measured curve, the first of its kind in the measurement list.
int Measured(const GetLine& g) {
    // The caller lets through any first word that contains "meas"; one that does not begin with it
    // is refused here.
    if (!Begins(g.word[0], "meas")) return g.Fail(GET_TITLE, g.Quoted() + "\nArgument not recognised");
    struct Kind {
        const char* keyword;
        int type;
        const char* xlabel;
        const char* ylabel;
        const char* missing;
    };
    static constexpr Kind kinds[] = {
        {"iv", MEAS_IV, "meas. V (V)", "meas. J (mA/cm\xB2)",
         "No IV measurement was selected\niv measurement not defined; nothing returned"},
        {"cv", MEAS_CV, "meas. V (V)", "meas. C (nF/cm\xB2)",
         "No CV measurement was selected\ncv measurement not defined; nothing returned"},
        {"gv", MEAS_CV, "meas. V (V)", "meas. G (S/cm\xB2)",
         "No GV measurement was selected\ngv measurement not defined; nothing returned"},
        {"cf", MEAS_CF, "meas. f (Hz)", "meas. C (nF/cm\xB2)",
         "No Cf measurement was selected\ncf measurement not defined; nothing returned"},
        {"gf", MEAS_CF, "meas. f (Hz)", "meas. G (S/cm\xB2)",
         "No Cf measurement was selected\ngf measurement not defined; nothing returned"},
        {"qe", MEAS_QE, "meas. lambda (nm)", "meas. QE (%)",
         "No QE measurement was selected\nqe measurement not defined; nothing returned"},
    };
    const Kind* kind = nullptr;
    for (const Kind& k : kinds) {
        if (Begins(g.word[1], k.keyword)) {
            kind = &k;
            break;
        }
    }
    if (kind == nullptr) return g.Fail(GET_TITLE, "argument of get not recognised; nothing returned");
    // The head of the list is an object, not a pointer, so an empty list is recognised by its
    // negative listindex. The search stops at the first measurement of the wanted type, even if
    // more were loaded.
    const Measurement* m = eerstemeting.listindex < 0 ? nullptr : &eerstemeting;
    while (m != nullptr && m->type != kind->type) m = m->next.get();
    if (m == nullptr) return g.Fail(GET_TITLE, kind->missing);
    const std::vector<double>* x = nullptr;
    const std::vector<double>* y = nullptr;
    // Capacitance and conductance come from the same measurement type, so the first letter of the
    // matched keyword ("gv", "gf") decides which column is the ordinate.
    const bool conductance = kind->keyword[0] == 'g';
    if (kind->type == MEAS_IV && m->ivmeasdata) {
        x = &m->ivmeasdata->V;
        y = &m->ivmeasdata->J;
    } else if (kind->type == MEAS_CV && m->cvmeasdata) {
        x = &m->cvmeasdata->V;
        y = conductance ? &m->cvmeasdata->G : &m->cvmeasdata->C;
    } else if (kind->type == MEAS_CF && m->cfmeasdata) {
        x = &m->cfmeasdata->f;
        y = conductance ? &m->cfmeasdata->G : &m->cfmeasdata->C;
    } else if (kind->type == MEAS_QE && m->qemeasdata) {
        x = &m->qemeasdata->lambda;
        y = &m->qemeasdata->IQE;
    }
    VectorResult v;
    v.xlabel = kind->xlabel;
    v.ylabel = kind->ylabel;
    // A measurement without its data block leaves both pointers null. The count is then 0, and the
    // two script vectors come back empty but labelled.
    if (x != nullptr && y != nullptr) {
        v.n = HeldPoints(m->npoints, {x, y});
        v.x = x->data();
        v.y = y->data();
    }
    return HandOver(g, v);
}

}  // namespace

// Returns -1 when the line is refused and otherwise the result of the family function. The tests
// run from top to bottom and the first match decides, so a new keyword must be placed before any
// shorter one that it begins with.
int ProcessGetCommand(const std::string& argument, const std::string& value, ScriptState* script) {
    if (script == nullptr) return -1;
    GetLine g{argument, value, script, {}};
    // Both characters must name a slot, otherwise neither is used and the defaults remain.
    // Characters after the second are ignored here.
    if (value.size() >= 2 && GetSCRmode(value[0]) >= 0 && GetSCRmode(value[1]) >= 0) {
        g.abscissa = GetSCRmode(value[0]);
        g.ordinate = GetSCRmode(value[1]);
    }
    DecomposeScriptArgument(argument, g.word);
    // Checked for all four words before any family sees them. A word of 67 characters passes and
    // one of 68 is refused.
    for (const std::string& w : g.word) {
        if (w.size() > MAX_WORD_LENGTH) return g.Fail(GET_TITLE, g.Quoted() + "\nArgument part too long");
    }
    const std::string& w1 = g.word[0];
    const std::string& w2 = g.word[1];

    // "interface" has to be caught here, ahead of the "int" test below that would also match it. A
    // layer whose second word contains "left" or "right" is held back for LayerBoundary, because
    // it asks for the mesh and not for a field of the cell.
    if (Begins(w1, "contact") || Begins(w1, "interface") ||
        (Begins(w1, "layer") && !Contains(w2, "left") && !Contains(w2, "right")))
        return CellDefinitionField(g);
    if (Begins(w1, "action")) return ActionSetting(g);
    if (Begins(w1, "ext")) return ExternalResistance(g);
    if (Begins(w1, "int")) return FrontReflection(g);
    if (Begins(w1, "numerical") && Begins(w2, "qe")) return QEIllumination(g);
    if (Begins(w1, "characteristics")) return Characteristics(g);
    if (Begins(w1, "layer")) return LayerBoundary(g);
    if (Begins(w1, "numberoflayers")) return g.Store(zonnecel.numberoflayers);
    if (Begins(w1, "celllength") || Begins(w1, "cellength")) return CellLength(g);
    if (Begins(w1, "gx")) return GenerationProfile(g);
    if (Contains(w1, "meas")) return Measured(g);

    // The results of the last calculation: the energy-band quantities of a first word that names
    // "energybands" need none.
    const bool bands = Begins(w1, "energyb") || Begins(w1, "eb");
    // Each prefix in this list other than "recombination" needs a row in CURVES; without one the
    // word would fall through to the final refusal.
    const bool curve = Begins(w1, "iv") || Begins(w1, "cv") || Begins(w1, "recombination") || Begins(w1, "gv") ||
                       Begins(w1, "cf") || Begins(w1, "gf") || Begins(w1, "qe");
    const SimulationRecord* last = nullptr;
    // Only a first word that contains "energybands" in full skips this check; the short forms "eb"
    // and "energyb" pass through it, as does "recorder". Because curve forces the check, last is
    // not null wherever it is dereferenced below.
    if (!Contains(w1, "energybands") || curve) {
        if (pointer_naar_huidige == nullptr)
            return g.Fail(GET_TITLE, "No calculations are made yet\nasked information not defined; nothing returned");
        last = LastRecord();
        // With no record in the list the command ends as a success, without a message and with
        // nothing stored.
        if (last == nullptr) return 0;
    }
    if (curve) {
        if (Begins(w1, "recombination")) return Recombination(g, *last);
        for (const CurveFamily& c : CURVES)
            if (Begins(w1, c.keyword)) return Curve(g, *last, c);
    }
    if (Begins(w1, "recorder")) return Recorded(g);
    if (bands) return EnergyBands(g);
    return g.Fail(GET_TITLE, g.Quoted() + "\nArgument not recognised");
}
