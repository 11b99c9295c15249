// The definition-file reader: preparation, the walk from section to section, and the take-over of
// a complete read into the program's records and panels.
#include <cmath>
#include <memory>
#include <string>

#include "app/numerical_panel.h"
#include "control/resistance_panel.h"
#include "control/workpoint_panel.h"
#include "datafiles/line_reader.h"
#include "datafiles/paths.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_internal.h"
#include "problemfiles/graded_line.h"
#include "problemfiles/material_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace deffile {

// The batch form allows its own line length and passes no remarks list, so comment lines are
// dropped there; otherwise they collect in the scratch remarks. A count of 0 or below becomes -1,
// and -2 also sets atEnd_, by which the working point section tells the end of the file from a
// read error.
int Reader::Next(bool reportEnd) {
    const int n = batch ? ReadNonEmptyNonCommentLine(file_, line, LINE_LENGTH_BATCH_DEFINITION, FILEKIND_UNKNOWN, 1,
                                                     reportEnd ? 1 : 0, nullptr)
                        : ReadNonEmptyNonCommentLine(file_, line, LINE_LENGTH_DEFINITION, FILEKIND_DEFINITION, 1,
                                                     reportEnd ? 1 : 0, &s.remarks);
    if (n == -2) atEnd_ = true;
    return n > 0 ? 1 : -1;
}

// The first refusal gives the message and later ones stay silent, so a failure passed up through
// several callers is reported once. The constant false lets a caller refuse and leave in one
// statement.
bool Reader::Refuse(const std::string& what) {
    if (!refused_) {
        refused_ = true;
        if (materialFile)
            VELDOErrorMessage(
                MATERIAL_READ_ERROR_TITLE,
                "The material file holds " + what + "; the layer was not changed.\nline: " + line + "\nfile: " + path_);
        else
            RefuseDefinitionFile(what, line, path_);
    }
    return false;
}

// The search covers just as many characters as the keyword has, so a match can lie at position 0
// only. "Layer 2" begins with "layer", but a line with a blank in front of the word does not.
bool Reader::Begins(std::string_view keyword) const {
    return ui::FindPattern(line, 0, static_cast<int>(keyword.size()), keyword, false, false) == 0;
}

bool Reader::BeginsExact(std::string_view keyword) const {
    return ui::FindPattern(line, 0, static_cast<int>(keyword.size()), keyword, true, false) == 0;
}

// Last means last in the table, not in the line: when names 0 and 2 both occur, the result is 2
// whichever stands first. A table in which one name contains another therefore needs the longer
// one later.
int LastNameInLine(const std::string& line, const char* const names[], int count) {
    int found = -1;
    for (int i = 0; i < count; ++i)
        if (ui::FindPattern(line, 0, -1, names[i], false, false) >= 0) found = i;
    return found;
}

// Cutting at the colon keeps a value from passing for a heading: "name : front contact" does not
// hold "front contact". Without a colon, find gives npos and the whole line counts as heading.
bool Reader::Holds(std::string_view text) const {
    const std::size_t colon = line.find(':');
    const std::string_view heading = std::string_view(line).substr(0, colon);
    return ui::FindPattern(heading, 0, -1, text, false, false) >= 0;
}

bool Reader::HoldsAnywhere(std::string_view text) const {
    return ui::FindPattern(line, 0, -1, text, false, false) >= 0;
}

// Three outcomes: a readable number is stored, an unreadable one is noted with `field` kept, and
// one out of range refuses the file. The first two both return true, so a caller cannot take true
// as proof that the field was set. The scan skips text up to the first number, or up to and
// including the first colon (character 58).
bool Reader::RealIn(const std::string& text, double& field, bool afterColon) {
    double value = 0.0;
    if (HoldsNonFiniteWord(text) || FirstNumberInUnit(text, afterColon) ||
        ui::Scan(text, afterColon ? "%s>%s[xdt58]%f" : "%s>%s[dt#]%f", &value) != 1) {
        s.unreadable.push_back(line);
        return true;
    }
    if (!HoldableNumber(value)) return Refuse(NUMBER_TOO_LARGE);
    field = value;
    return true;
}

// The number is scanned as a real first, because a value too large for the program must be refused
// before it is forced into an int. Only then is it scanned as an integer, with the same noting of
// unreadable lines as for reals.
bool Reader::IntegerIn(const std::string& text, int& field, bool afterColon) {
    const char* realFormat = afterColon ? "%s>%s[xdt58]%f" : "%s>%s[dt#]%f";
    double real = 0.0;
    if (ui::Scan(text, realFormat, &real) == 1 && !HoldableNumber(real)) return Refuse(NUMBER_TOO_LARGE);
    int value = 0;
    if (HoldsNonFiniteWord(text) || FirstNumberInUnit(text, afterColon) ||
        ui::Scan(text, afterColon ? "%s>%s[xdt58]%i" : "%s>%s[dt#]%i", &value) != 1) {
        s.unreadable.push_back(line);
        return true;
    }
    field = value;
    return true;
}

bool Reader::Real(double& field) { return RealIn(line, field, false); }
bool Reader::Integer(int& field) { return IntegerIn(line, field, false); }
bool Reader::RealAfterColon(double& field) { return RealIn(line, field, true); }
bool Reader::IntegerAfterColon(int& field) { return IntegerIn(line, field, true); }

// Looks at up to nine numbers of the text. Entries that the scan does not fill keep their initial
// 0.
bool Reader::HoldsNonFiniteNumber(const std::string& text) const {
    std::array<double, 9> values{};
    ui::Scan(text, "%s>%s[dt#]%9f", std::span<double>(values));
    for (double v : values)
        if (!HoldableNumber(v)) return true;
    return false;
}

}  // namespace deffile

namespace {

using deffile::Reader;
using deffile::Scratch;

constexpr const char* kOpenTitle = "Error occured during opening the def-file !";

// The seven adaptive-mesh settings and the numerical-panel controls they start from and are
// shown on.
struct MeshControl {
    // One of the two member pointers is set in each row; a non-null intField selects the integer
    // path, otherwise realField is used and must not be null.
    int control;
    int ConvergenceParameters::*intField;
    double ConvergenceParameters::*realField;
};
// The table serves both ends of a read: Prepare takes starting values from these controls and
// Commit shows the final values on them. A row added here is handled in both places.
const MeshControl kMeshControls[] = {
    {NUMERICALPANEL_RECALCULATE_MESH, &ConvergenceParameters::recalculate_mesh, nullptr},
    {NUMERICALPANEL_MAX_MESH_CHANGES, &ConvergenceParameters::maxmeshchanges, nullptr},
    {NUMERICALPANEL_MAX_RATIO, nullptr, &ConvergenceParameters::max_ratio},
    {NUMERICALPANEL_MIN_RATIO, nullptr, &ConvergenceParameters::min_ratio},
    {NUMERICALPANEL_GENERATION_LIMIT, nullptr, &ConvergenceParameters::generation_limit},
    {NUMERICALPANEL_RECOMBINATION_LIMIT, nullptr, &ConvergenceParameters::recombination_limit},
    {NUMERICALPANEL_MESH_AT_GENERATION_POINTS, &ConvergenceParameters::meshatgenerationpoints, nullptr},
};

// The control's default may be held as an int or as a double, and either is returned as a double.
// A failed query or a value of another type gives the fallback.
double DeclaredDefault(int control, double fallback) {
    ui::Value v;
    if (ui::GetCtrlAttribute(numericalpanelhandle, control, ui::ATTR_DEFAULT_VALUE, v) < 0) return fallback;
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const double* d = std::get_if<double>(&v)) return *d;
    return fallback;
}

// Fills the scratch with the values that stand when the file says nothing about them. The
// program's records are read here but not written. A batch read does not come through here and
// starts from the member initialisers of Scratch.
void Prepare(Scratch& s) {
    s.input.deffilename.clear();
    s.input.deffilepath.clear();
    s.input.convParas = DefaultParameters.convergence;
    InitialiseCellRecords(&s.input.cellParas);
    s.nw = DefaultParameters.nw;
    s.QEmode = DefaultParameters.QEmode;
    s.incidentpower = DefaultParameters.incidentpower;
    s.numberofphotons = DefaultParameters.numberofphotons;
    ConvergenceParameters& c = s.input.convParas;
    // Runs after convParas has received the general defaults, since each of those values is the
    // fallback for a control that declares none.
    for (const MeshControl& m : kMeshControls) {
        if (m.intField != nullptr)
            c.*m.intField = static_cast<int>(DeclaredDefault(m.control, c.*m.intField));
        else
            c.*m.realField = DeclaredDefault(m.control, c.*m.realField);
    }
    s.tunnelKeysAbsent = 1;
    // These start from the present working point, so a file without a working point section does
    // not reset the illumination side or the reference settings when Commit writes them back.
    s.illuminatedfrom = wp.illuminatedfrom;
    s.seriesresistance = wp.seriesresistance;
    s.Rs = wp.Rs;
    s.shuntconductance = wp.shuntconductance;
    s.Gsh = wp.Gsh;
    s.allowreferencechange = wp.allowreferencechange;
    s.Vappliedto = wp.Vappliedto;
    s.referencesystem = wp.referencesystem;
    // Reflection, transmission and IPV mode start from fixed values instead of the current ones: a
    // file that omits them gives 0, 1 and 0. The generation mode does carry over from the program.
    s.Rfront = 0.0;
    s.Tfront = 1.0;
    s.IPV_Mode = 0;
    s.Generation_Mode = Generation_Mode;
}

// A section read line by line until `ends` says the line ends it; `take` handles every other line.
// Returns false when the read fails.
template <typename Ends, typename Take>
bool ReadSection(Reader& r, Ends ends, Take take) {
    // Reads before it tests, so the heading that opened the section is neither tested nor taken.
    // When it returns true, the line that ended the section is still the current line, and the
    // caller goes on from it. Reaching the end of the file inside a section counts as failure.
    for (;;) {
        if (r.Next() < 0) return false;
        if (ends()) return true;
        if (!take()) return false;
    }
}

// Expects the sections in the order convergence, back contact, layers, front contact, working
// point. Each section stops on the heading of the next one and leaves it in r.line, so no heading
// is read twice or lost. Everything is stored in the scratch; a false return means that the caller
// must drop it.
bool Walk(Reader& r) {
    Scratch& s = r.s;
    CellDefinition& cell = s.input.cellParas;
    if (r.Next() < 0) return false;

    // A first line that opens no known section stops the walk before any field is read, so an
    // unrelated text file gives one clear message.
    const bool startsSection = r.Holds("convergence") || r.Begins("back contact") || r.Begins("left contact") ||
                               r.Begins("layer") || r.Holds("front contact") || r.Holds("right contact") ||
                               r.Begins("working point");
    if (!startsSection) {
        VELDOErrorMessage(DEFINITION_REFUSAL_TITLE, "The file holds no section of a def-file; it was not loaded.");
        return false;
    }

    // Convergence section: the heading is the first line tested for its end.
    if (r.Holds("convergence")) {
        // The loop condition is tested on the line just handled, so the heading that ends the
        // section has also been passed to ReadConvergenceLine. That function must therefore accept
        // such a line without refusing it.
        while (!(r.Holds("back contact") || r.Holds("name") || r.Begins("layer"))) {
            if (r.Next() < 0) return false;
            if (!deffile::ReadConvergenceLine(r)) return false;
        }
    }

    // A contact section, read up to the line that `ends` it.
    deffile::ContactReadState contactState;
    // Both contacts share one contactState, which is why every section opens with
    // BeginContactSection: marks left by the back contact must not count for the front one.
    // EndContactSection runs only after a complete section.
    const auto readContact = [&](ContactParameters& contact, auto ends) {
        deffile::BeginContactSection(contactState);
        if (!ReadSection(r, ends, [&] { return deffile::ReadContactLine(r, contact, contactState); })) return false;
        deffile::EndContactSection(contact, contactState);
        return true;
    };

    // Back contact. A cell without layers goes on to the front contact at once.
    if ((r.Begins("back contact") || r.Begins("left contact")) &&
        !readContact(cell.leftContact, [&] { return r.Begins("layer") || r.Holds("front contact"); }))
        return false;

    // Layers with their defects, transitions and interfaces.
    int& layers = cell.numberoflayers;
    // Declared outside the loop, so it lives across layers; BeginLayer is called on it at each
    // layer heading.
    deffile::LayerReadState layerState;
    // The blocks below are successive tests, not alternatives: each leaves its ending line
    // current, and the next test looks at that. A layer followed by defects and an interface is
    // handled in one pass, and the next layer heading starts another. `taken` records whether any
    // block used the line.
    for (;;) {
        if (r.Holds("front contact") || r.Holds("spectrumfile") || r.Holds("working point")) break;
        bool taken = false;
        if (r.Begins("layer")) {
            // Tested before the count is raised, so the index layers - 1 stays within the array.
            // The seventh layer gets index 6, and an eighth heading is refused without being
            // stored.
            if (layers >= MAX_NUM_LAYERS) return r.Refuse("more than 7 layers");
            ++layers;
            r.laag = layers - 1;
            LayerParameters& layer = cell.layer[static_cast<std::size_t>(r.laag)];
            layer.newLayer = 0;
            // The composition is always a function of the position, as its line gives it; a layer
            // without that line must not come back different after a save.
            layer.composition.dependence = DEPENDENCE_POSITION;
            deffile::BeginLayer(layerState);
            if (!ReadSection(
                    r,
                    [&] {
                        // Every heading that may follow the layer's own lines has to be listed
                        // here; one left out would be handed to ReadLayerLine as if it were a
                        // property of the layer.
                        return r.Holds("srhrecombination") || r.Holds("interface properties") ||
                               r.Holds("interface recombination") || r.Holds("front contact") ||
                               r.Holds("spectrumfile") || r.Begins("layer") || r.Holds("Metastable properties");
                    },
                    [&] { return deffile::ReadLayerLine(r, layer, layerState); }))
                return false;
            taken = true;
        }
        // The block belongs to the layer read last, r.laag. With no layer yet the test fails, and
        // the line reaches the refusal below instead of indexing a layer that was not read.
        if (r.Holds("srhrecombination") && layers > 0) {
            LayerParameters& layer = cell.layer[static_cast<std::size_t>(r.laag)];
            deffile::DefectReadState defectState;
            deffile::OpenDefectBlocks(defectState);
            // The heading itself starts the first defect; further ones start at a "next" line.
            if (!deffile::BeginDefect(r, layer, defectState)) return false;
            for (;;) {
                if (r.Next() < 0) return false;
                // Every line goes to ReadDefectLine first, also a "next" line or the heading that
                // ends the block; what the line means for the block is decided afterwards.
                if (!deffile::ReadDefectLine(r, layer, defectState)) return false;
                const bool next = r.Begins("next");
                const bool end = r.Begins("layer") || r.Holds("Metastable properties") ||
                                 r.Holds("interface recombination") || r.Holds("interface properties") ||
                                 r.Holds("front contact") || r.Holds("spectrumfile");
                // The current defect is closed before another is begun, since both calls work on
                // the defect at the layer's srhteller. An ending heading closes the last one as
                // well: two "next" lines give three defects, each begun once and ended once.
                if ((next || end) && !deffile::EndDefect(r, layer, defectState)) return false;
                if (end) break;
                if (next && !deffile::BeginDefect(r, layer, defectState)) return false;
            }
            taken = true;
        }
        if (r.Holds("Metastable properties") && layers > 0) {
            LayerParameters& layer = cell.layer[static_cast<std::size_t>(r.laag)];
            // The heading says which transition follows, and the index is kept for all lines of
            // the block. Another "Metastable properties" heading ends this section and is picked
            // up on the next pass of the outer loop.
            const int transition = deffile::BeginTransition(r, layer);
            if (!ReadSection(
                    r,
                    [&] {
                        return r.Begins("layer") || r.Holds("interface properties") ||
                               r.Holds("interface recombination") || r.Holds("front contact") ||
                               r.Holds("spectrumfile") || r.Holds("Metastable properties");
                    },
                    [&] { return deffile::ReadTransitionLine(r, layer, transition); }))
                return false;
            taken = true;
        }
        if (r.Begins("interface properties") && layers > 0) {
            // An interface has the index of the layer before it: after the first layer that is 0.
            // The interface array is shorter than the layer array, so an interface following the
            // last possible layer has no place and is refused.
            if (r.laag >= MAX_NUM_INTERFACES) return r.Refuse("an interface after the seventh layer");
            InterfaceParameters& iface = cell.interface[static_cast<std::size_t>(r.laag)];
            if (!ReadSection(
                    r,
                    [&] {
                        return r.Begins("layer") || r.Holds("interface recombination") || r.Holds("front contact") ||
                               r.Holds("spectrumfile");
                    },
                    [&] { return deffile::ReadInterfacePropertiesLine(r, iface); }))
                return false;
            taken = true;
        }
        // Uses the same interface index as the properties block, so both describe one interface;
        // either may be absent.
        if (r.Holds("interface recombination") && layers > 0) {
            if (r.laag >= MAX_NUM_INTERFACES) return r.Refuse("an interface after the seventh layer");
            InterfaceParameters& iface = cell.interface[static_cast<std::size_t>(r.laag)];
            deffile::InterfaceReadState ifState;
            if (!deffile::BeginInterfaceDefect(r, iface)) return false;
            for (;;) {
                if (r.Next() < 0) return false;
                // Same order as for bulk defects: take the line, close the current defect on
                // "next" or an ending heading, then begin another. Here closing gives no result,
                // so it cannot fail the read.
                if (!deffile::ReadInterfaceDefectLine(r, iface, ifState)) return false;
                const bool next = r.Begins("next");
                const bool end = r.Begins("layer") || r.Holds("front contact") || r.Holds("spectrumfile");
                if (next || end) deffile::EndInterfaceDefect(iface, ifState);
                if (end) break;
                if (next && !deffile::BeginInterfaceDefect(r, iface)) return false;
            }
            taken = true;
        }
        // Tested before `taken` because the blocks other than "layer" need a layer: a misplaced
        // block gets this more precise message.
        if (layers == 0) return r.Refuse("a block before the first layer");
        // If no block used the line, nothing has been read in this pass, and another pass would
        // meet the same line again without end.
        if (!taken) return r.Refuse("a line that starts no section");
    }

    // Front contact.
    if ((r.Holds("front contact") || r.Holds("right contact")) &&
        !readContact(cell.rightContact, [&] { return r.Holds("spectrumfile") || r.Holds("working point"); }))
        return false;

    // Working point: the end of the file is its normal end once a line of it was recognised.
    if (r.Begins("working point")) {
        // As long as no keyword has matched, Next is asked to report the end of the file. Whether
        // reported or not, the end leaves the loop and the walk goes on; a read error makes it
        // fail.
        bool recognised = false;
        for (;;) {
            if (r.Next(!recognised) < 0) {
                if (r.atEnd()) break;
                return false;
            }
            if (!deffile::ReadWorkPointLine(r, recognised)) return false;
            if (r.Holds("spectrumfile")) break;
        }
    }
    // A problem needs a layer: a file without one (a save of no problem) is refused where a
    // problem is loaded.
    if (layers == 0 && (r.batch || r.needLayers)) return r.Refuse("no layer after its contacts");
    // A batch read stops here: composition types are not settled and no band gaps are put into the
    // absorption models. The signs are derived from the references only if the file gave a
    // reference line.
    if (r.batch) {
        if (r.referenceRead) SetSignsFromReferences(&cell);
        return true;
    }
    deffile::SettleCompositionTypes(cell);
    // Every absorption model carries the band gap of its material, also where the file gave no
    // line for it, so that its coefficients are written the same after a load.
    WriteEgInAllAbsorptionModels(&cell);
    return true;
}

void ShowControlIfThere(int panel, int control, int visible) {
    if (ui::PanelExists(panel) && ui::ControlExists(panel, control))
        ui::SetCtrlAttribute(panel, control, ui::ATTR_VISIBLE, visible);
}

// Values meant for a panel that is absent are dropped silently, so the working point can be taken
// over without its panels.
void Show(int panel, int control, const ui::Value& value) {
    if (ui::PanelExists(panel) && ui::ControlExists(panel, control)) ui::SetCtrlVal(panel, control, value);
}

// The working point as read, on the action and cell panels.
void ShowWorkPoint(const Scratch& s, const CellDefinition& cell) {
    // Called after Commit has filled wp, Rfront and Tfront, since the values shown come from there
    // as well as from the scratch.
    constexpr int kCellSide = 5, kCellTfront = 8, kCellRfront = 9, kCellVappliedTo = 4, kCellReference = 3;
    Show(actiepanelhandle, ACTIEPANEL_ILLUMINATION_SIDE, wp.illuminatedfrom);
    Show(cellpanelhandle, kCellSide, wp.illuminatedfrom);
    Show(cellpanelhandle, kCellRfront, Rfront);
    Show(cellpanelhandle, kCellTfront, Tfront);
    // The panel shows the values read whatever their switches say (Ohm cm2 and S/cm2).
    Show(actiepanelhandle, ACTIEPANEL_RS_ON, s.pendingRsSwitch);
    // The file's values are per m2 and the panel's per cm2: an Rs of 1e-4 Ohm m2 shows as 1 Ohm
    // cm2. The conductance goes the other way, so 10 S/m2 shows as 1e-3 S/cm2.
    Show(actiepanelhandle, ACTIEPANEL_RS, s.pendingRs * 1e4);
    Show(actiepanelhandle, ACTIEPANEL_GSH_ON, s.pendingGshSwitch);
    Show(actiepanelhandle, ACTIEPANEL_GSH, s.pendingGsh * 1e-4);
    // The callbacks are called directly with a commit event, after the values are set, so that the
    // controls depending on them are brought in line as if the user had entered the values.
    Rsh_Gsh(actiepanelhandle, ACTIEPANEL_GSH, ui::EVENT_COMMIT, nullptr, 0, 0);
    DimSeriesresistance(actiepanelhandle, ACTIEPANEL_RS_ON, ui::EVENT_COMMIT, nullptr, 0, 0);
    if (wp.allowreferencechange == 1) {
        constexpr int kMoreAllowReferenceChange = 43;
        Show(cellpanelhandle, kCellVappliedTo, cell.voltageAppliedTo);
        Show(cellpanelhandle, kCellReference, cell.cellReferenceSystem);
        Show(morenumericalpanelhandle, kMoreAllowReferenceChange, 1);
    }
}

// Takes a complete read over into the program's records and brings it onto the panels.
void Commit(Scratch& s, const std::string& path, InputParameters* inputParas) {
    // From here on the old problem is gone, so this may run only after a complete walk. The old
    // cell is released before the new one is moved in; afterwards the cell in the scratch is spent
    // and the rest of the function uses inputParas->cellParas.
    FreeCellDefinition(&inputParas->cellParas);
    NW = s.nw;
    InitialiseConvergenceParameters(inputParas->convParas);
    inputParas->deffilename.clear();
    inputParas->deffilepath.clear();
    inputParas->convParas = s.input.convParas;
    inputParas->cellParas = std::move(s.input.cellParas);
    generatieparameters.QEmode = s.QEmode;
    generatieparameters.incidentpower = s.incidentpower;
    generatieparameters.numberofphotons = s.numberofphotons;

    wp.illuminatedfrom = s.illuminatedfrom;
    wp.allowreferencechange = s.allowreferencechange;
    wp.Vappliedto = s.Vappliedto;
    wp.referencesystem = s.referencesystem;
    // Only a switch read as 1 changes the working point; with any other value wp keeps its own
    // switch and resistance. The conductance below follows the same rule.
    if (s.pendingRsSwitch == 1) {
        wp.seriesresistance = 1;
        wp.Rs = s.pendingRs;
    }
    if (s.pendingGshSwitch == 1) {
        wp.shuntconductance = 1;
        wp.Gsh = s.pendingGsh;
    }
    // Needs both the cell already moved in and the new allowreferencechange, so it cannot go
    // further up.
    if (wp.allowreferencechange == 1) SetSignsFromReferences(&inputParas->cellParas);
    Rfront = s.Rfront;
    Tfront = s.Tfront;
    // The layer-definition panel offers the edit controls of the transitions the file holds.
    deffile::ShowTransitionControls(s.transitionShown);
    IPV_Mode = s.IPV_Mode;
    Generation_Mode = s.Generation_Mode;

    // The remarks box is emptied before the file's comment lines are added, so none of the
    // previous text remains. Index -1 appends, which keeps the lines in file order.
    InitializeRemarks(path);
    ui::ResetTextBox(cellpanelhandle, CELLPANEL_REMARKS, "");
    for (const std::string& remark : s.remarks) ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_REMARKS, -1, remark);

    const ConvergenceParameters& c = inputParas->convParas;
    for (const MeshControl& m : kMeshControls) {
        if (m.intField != nullptr)
            ui::SetCtrlVal(numericalpanelhandle, m.control, c.*m.intField);
        else
            ui::SetCtrlVal(numericalpanelhandle, m.control, c.*m.realField);
    }
    // Called after the mesh controls have been filled, so that it acts on the recalculation
    // setting just shown.
    ToggleRecalculateMesh(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, ui::EVENT_COMMIT, nullptr, 0, 0);
    // The cutting of distributed defects is also a general setting, which is written from the panel:
    // the panel shows what the file gave (else an all-settings save wrote the file's widths in its
    // definition and the panel's in its general section, and a reload took the latter).
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_DISCRETISATIONS, c.defectdiscretisations);
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_WIDTH_TAIL, c.widthtail);
    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_WIDTH_GAUSS, c.widthgauss);
    ShowWorkPoint(s, inputParas->cellParas);

    // Messages held back during the read come out here, so a file that was refused halfway does
    // not also give notes about values that were not taken over.
    for (const auto& [title, text] : s.notes) VELDOErrorMessage(title, text);
    if (!s.unreadable.empty()) {
        // All unreadable lines go into one message, instead of one message for each.
        std::string text = "These lines hold no readable number; their values were kept:";
        for (const std::string& line : s.unreadable) text += "\n" + line;
        text += "\nfile: " + path;
        VELDOErrorMessage(DEFINITION_WARNING_TITLE, text);
    }
}

}  // namespace

// For a transition that was read, two controls become visible and one is hidden: transition 0
// shows 30 and 33 and hides 64. A transition that was not read leaves its controls as they are.
void deffile::ShowTransitionControls(const std::array<int, MAX_NUM_METATRANSITIONS>& shown) {
    static constexpr int kShown[MAX_NUM_METATRANSITIONS][2] = {{30, 33}, {28, 32}};
    static constexpr int kHidden[MAX_NUM_METATRANSITIONS] = {64, 63};
    for (int t = 0; t < MAX_NUM_METATRANSITIONS; ++t) {
        if (!shown[static_cast<std::size_t>(t)]) continue;
        for (int control : kShown[t]) ShowControlIfThere(layerdefpanelhandle, control, 1);
        ShowControlIfThere(layerdefpanelhandle, kHidden[t], 0);
    }
}

// The fixed -1 is the failure code of the readers, so a caller can pass it straight on.
int RefuseDefinitionFile(const std::string& what, const std::string& line, const std::string& path) {
    VELDOErrorMessage(DEFINITION_REFUSAL_TITLE,
                      "The def-file holds " + what + "; it was not loaded.\nline: " + line + "\nfile: " + path);
    return -1;
}

// Shares Walk with the full reader but skips Prepare and Commit, so neither panel defaults nor the
// present working point enter the cell. The file is closed before the result is looked at, which
// covers both outcomes.
int ReadCeldefVariableFromDefFile(const std::string& path, CellDefinition* cell) {
    auto scratch = std::make_unique<Scratch>();
    InitialiseCellRecords(&scratch->input.cellParas);
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        VELDOErrorMessage(
            "Error whilst opening the def-file !",
            ui::GetFmtIOErrorString(ui::GetFmtIOError()) + "\nfile: " + path + "\nin ReadCeldefVariableFromDefFile()");
        return -1;
    }
    Reader reader(file, path, *scratch);
    reader.batch = true;
    const bool complete = Walk(reader);
    ui::CloseFile(file);
    if (!complete) return -1;
    // What the old cell holds is released before the scratch cell is moved over it. `cell` must
    // therefore be in an initialised state when it is passed in.
    FreeCellDefinition(cell);
    *cell = std::move(scratch->input.cellParas);
    return 1;
}

// Prepare touches only the scratch, so a file that cannot be opened costs nothing. The scratch is
// released on every return.
int lees_structuurfile(const std::string& path, InputParameters* inputParas, bool needLayers) {
    auto scratch = std::make_unique<Scratch>();
    Prepare(*scratch);

    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        VELDOErrorMessage(kOpenTitle, ui::GetFmtIOErrorString(ui::GetFmtIOError()));
        return -1;
    }
    Reader reader(file, path, *scratch);
    reader.needLayers = needLayers;
    const bool complete = Walk(reader);
    ui::CloseFile(file);
    if (!complete) return -1;

    // The single place where this reader changes the program's records; every failure has returned
    // before it.
    Commit(*scratch, path, inputParas);
    return 1;
}
