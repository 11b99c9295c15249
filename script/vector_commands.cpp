// The script commands "extract" and "clear".
#include "script/vector_commands.h"

#include <array>
#include <cctype>
#include <vector>

#include "app/action_panel.h"
#include "app/result_buttons_panel.h"
#include "model/calculation_variables.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "script/script_graph.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Shared by the refusals of the extract command, which all come before its first write to the
// script state.
constexpr const char* EXTRACT_TITLE = "Error in interpreting the script extract layer command";

// The first decimal integer in `text`; false when it holds none.
bool FirstInteger(const std::string& text, long long& number) {
    // Skips everything up to the first digit, a minus sign included, so "layer-2" yields 2. Text
    // without digits leaves number untouched.
    std::size_t i = 0;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return false;
    number = 0;
    // The cap keeps a long run of digits from overflowing: number never exceeds 1000000000 before
    // it is multiplied by ten, which fits easily in a long long.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        number = std::min(number * 10 + (text[i] - '0'), 1000000000LL);
    return true;
}

// Keeps the first (or the last) k elements of every vector; a shorter vector stays whole.
void KeepEnds(ScriptState& s, int k, bool first) {
    for (int j = 0; j < SCRIPT_SLOTS; ++j) {
        const int n = s.dimension[static_cast<std::size_t>(j)];
        // Also protects the steps below: with n < k the erase range would be negative and the
        // resize would lengthen the vector.
        if (n <= k) continue;
        std::vector<double>& v = s.svector[static_cast<std::size_t>(j)];
        // To keep the last k, the surplus is removed from the front: with n = 5 and k = 2 three
        // elements go and the old elements 3 and 4 remain. The resize then brings the recorded
        // length into line; when keeping the first k, it does the cutting itself.
        if (!first) v.erase(v.begin(), v.begin() + (n - k));
        ResizeScriptVector(s, j, k);
    }
}

// Switches the four measurement requests off and puts fixed starting values into the working-point
// controls.
void ClearAction() {
    const int a = actiepanelhandle;
    for (int request : {ACTIEPANEL_IV_ON, ACTIEPANEL_CV_ON, ACTIEPANEL_CF_ON, ACTIEPANEL_QE_ON})
        ui::SetCtrlVal(a, request, 0);
    ui::SetCtrlVal(a, ACTIEPANEL_TEMPERATURE, 300.0);
    ui::SetCtrlVal(a, ACTIEPANEL_VOLTAGE, 0.0);
    ui::SetCtrlVal(a, ACTIEPANEL_LIGHT_RAMP_STEPS, 5);
    ui::SetCtrlVal(a, ACTIEPANEL_FREQUENCY, 1e6);
    // Called directly with a commit event, after the frequency has been set, so the handler runs
    // with the new value already in the control.
    LogarithmicIncrement(a, ACTIEPANEL_FREQUENCY, ui::EVENT_COMMIT, nullptr, 0, 0);
}

// Goes through the action panel's own handler, as if its Clear control had been committed, so
// script and panel share one way of clearing.
void ClearSimulations() { wis_alles(actiepanelhandle, ACTIEPANEL_CLEAR, ui::EVENT_COMMIT, nullptr, 0, 0); }

}  // namespace

int ProcessExtractCommand(const std::string& argument, const std::string& value, ScriptState* script) {
    ScriptState& s = *script;
    const MeshData& mesh = currentCalcVars.mesh;
    const int N = mesh.N, L = mesh.numberOfLayers;
    if (N < 1 || L < 1) {
        VELDOErrorMessage(EXTRACT_TITLE, ui::Format("No problem has been defined yet: layernumber = %i", L));
        return -1;
    }
    // Targets and sources: position target, property target, position source, property source.
    std::array<int, 4> slots = {0, 1, 0, 1};
    // The letters are converted into a separate array, so a failed conversion cannot leave slots
    // half changed. Four letters give targets and sources separately; two letters p and q become
    // {p, q, p, q}, which works in place. Otherwise slots 0 and 1 serve as both sources and
    // targets.
    std::array<int, 4> read{};
    if (value.size() >= 4) {
        if (checkMathValue(value, 4, read.data()) == 1) slots = read;
    } else if (value.size() >= 2) {
        if (checkMathValue(value, 2, read.data()) == 1) slots = {read[0], read[1], read[0], read[1]};
    }
    const auto k = [&](int i) { return static_cast<std::size_t>(slots[static_cast<std::size_t>(i)]); };
    // The sources are read below by mesh node number, so each needs exactly one value per node; a
    // shorter vector would be read past its end.
    if (s.dimension[k(2)] != N) {
        VELDOErrorMessage(EXTRACT_TITLE,
                          ui::Format("Script vector %s (the cell x-mesh) contains %i values; this should be equal to "
                                     "the mesh size %i!",
                                     SCRname[k(2)], s.dimension[k(2)], N));
        return -1;
    }
    if (s.dimension[k(3)] != N) {
        VELDOErrorMessage(EXTRACT_TITLE,
                          ui::Format("Script vector %s (the cell property) contains %i values; this should be equal to "
                                     "the mesh size %i!",
                                     SCRname[k(3)], s.dimension[k(3)], N));
        return -1;
    }
    std::array<std::string, 4> parts;
    DecomposeScriptArgument(argument, parts);
    long long layer = 0;
    // The tests run left to right, so the number is looked for only after the keyword matches.
    // Script layers count from 1 to L.
    if (!BeginsWithKeyword(parts[0], "layer") || !FirstInteger(parts[0], layer) || layer < 1 || layer > L) {
        VELDOErrorMessage(EXTRACT_TITLE,
                          ui::Format("Non valid layer number in argument %s: should be between 1 and %i", parts[0], L));
        return -1;
    }
    // NodesOfLayer counts layers from 0, so "layer2" asks for index 1.
    const LayerNodes nodes = NodesOfLayer(mesh, static_cast<int>(layer) - 1);
    const std::size_t f = static_cast<std::size_t>(nodes.first), m = static_cast<std::size_t>(nodes.count);
    // The origin comes from the mesh, not from the source vector. If the layer starts at 0.5 and
    // the source holds 0.5 and 0.6 there, the target receives 0 and 0.1.
    const double x0 = mesh.x_um[f];
    // Both parts are collected in local vectors first because a target may also be a source;
    // writing directly would overwrite values still to be read.
    std::vector<double> positions(m), property(m);
    for (std::size_t j = 0; j < m; ++j) {
        positions[j] = s.svector[k(2)][f + j] - x0;
        property[j] = s.svector[k(3)][f + j];
    }
    // Both names are built before either is stored. With targets 1 and 0 and sources 0 and 1,
    // storing the first at once would destroy the name needed for the second.
    const std::string positionName = s.name[k(2)] + " " + parts[0];
    const std::string propertyName = s.name[k(3)] + " " + parts[0];
    s.name[k(0)] = positionName.substr(0, SCRIPT_TEXT_LENGTH - 1);
    s.name[k(1)] = propertyName.substr(0, SCRIPT_TEXT_LENGTH - 1);
    s.svector[k(0)] = std::move(positions);
    // The recorded length must follow each replaced vector, since other commands go by dimension
    // rather than by the vector's size.
    s.dimension[k(0)] = static_cast<int>(m);
    s.svector[k(1)] = std::move(property);
    s.dimension[k(1)] = static_cast<int>(m);
    return 0;
}

int ProcessClearScriptCommand(const std::string& argument, ScriptState* script) {
    if (BeginsWithKeyword(argument, "scriptvariables")) {
        std::array<std::string, 4> parts;
        DecomposeScriptArgument(argument, parts);
        const std::string& part = parts[1];
        // "all" is also the start of the "allbut" forms, so these are excluded here; otherwise
        // "allbutfirst3" would reset every script variable.
        if (BeginsWithKeyword(part, "all") && FindKeywordNoCase(part, "allbut") < 0)
            InitialiseScriptVariables(script);
        else if (BeginsWithKeyword(part, "allbutfirst3") || BeginsWithKeyword(part, "allbutfirst2"))
            KeepEnds(*script, FindKeywordNoCase(part, "first2") >= 0 ? 2 : 3, true);
        else if (BeginsWithKeyword(part, "allbutlast3") || BeginsWithKeyword(part, "allbutlast2"))
            KeepEnds(*script, FindKeywordNoCase(part, "last2") >= 0 ? 2 : 3, false);
        return 0;
    }
    if (BeginsWithKeyword(argument, "simulations")) {
        ClearSimulations();
    } else if (BeginsWithKeyword(argument, "plot") || BeginsWithKeyword(argument, "scriptgraph")) {
        ClearScriptGraph(script);
    } else if (BeginsWithKeyword(argument, "action")) {
        ClearAction();
    } else if (BeginsWithKeyword(argument, "all")) {
        // Combines the graph, variable and simulation resets; ClearAction is not part of it and
        // has to be requested separately with "action".
        ClearScriptGraph(script);
        InitialiseScriptVariables(script);
        ClearSimulations();
    } else {
        VELDOErrorMessage("Error in script clear statement",
                          "Argument of clear not recognised\nargument = " + argument);
        return -1;
    }
    return 0;
}
