/*
 * Saves a picture of a result panel, or of one graph on it, through a save popup that the panels
 * share. The callback of a save button fills the popup's list for the panel it was pressed on,
 * waits in its own event loop for save or cancel, and only then reads the chosen item, format and
 * quality. The format value selects the file pattern, the dialog title and the image type; after
 * the file dialog the panel or the graph is written to the chosen path. A second callback keeps
 * the popup's quality field in step with the format.
 */
#include "graphs/result_images_panel.h"

#include <vector>

#include "graphs/scale_popup_panel.h"
#include "model/error_log.h"
#include "model/ids_acpanel.h"
#include "model/ids_cfpanel.h"
#include "model/ids_cvpanel.h"
#include "model/ids_ebpanel.h"
#include "model/ids_generationpanel.h"
#include "model/ids_gradingpanel.h"
#include "model/ids_ivpanel.h"
#include "model/ids_qepanel.h"
#include "model/ids_savepanel.h"
#include "model/ids_viewgradingpanel.h"
#include "model/panels.h"
#include "optics/model_panel.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Stored as an item's value in place of a control id; it sends the save to SavePanelImage instead
// of SaveCtrlImage.
constexpr int kWholePanel = -1;
constexpr int kLabelWidth = 64;
// The single results graphs of the panels that have one.
constexpr int kRecordGraph = 5;
constexpr int kASGraph = 5;
constexpr int kScriptGraph = 3;
constexpr int kCurveFitGraph = 3;
constexpr int kViewGradingGraph = VIEWGRADINGPANEL_GRAPH;

// One list item: `value` is the id of a graph control on the panel being saved, or kWholePanel.
struct Entry {
    const char* label;
    int value;
};

// The entries of the save popup for `panel`, whole panel first; none for another panel.
std::vector<Entry> EntriesOf(int panel) {
    if (panel == ebpanelhandle)
        return {{"Whole Energy Bands Panel", kWholePanel},
                {"Energy band diagramme", EBPANEL_BANDS},
                {"Carrier densities n(x), p(x), rho(x)", EBPANEL_DENSITIES},
                {"Current densities Jn(x), Jp(x), Jtot(x)", EBPANEL_CURRENTS},
                {"Occupation probability ft of traps", EBPANEL_OCCUPATIONS}};
    if (panel == acpanelhandle)
        return {{"Whole ac energy bands Panel", kWholePanel},
                {"Amplitude of ac currents", ACPANEL_GRAPH_3},
                {"Phase of ac currents", ACPANEL_GRAPH_1},
                {"Amplitude of ac Fermilevels and potential", ACPANEL_GRAPH_4},
                {"Phase of ac Fermilevels and potential", ACPANEL_GRAPH_2}};
    if (panel == generationpanelhandle)
        return {{"Whole Gereration-Recombination Panel", kWholePanel},
                {"Generation G(x), recombination U(x)", GENERATIONPANEL_GENERATION},
                {"Occupation probability ft of traps", GENERATIONPANEL_OCCUPATIONS}};
    if (panel == ivpanelhandle)
        return {{"Whole IV Panel", kWholePanel},
                {"Current density J(V)", IVPANEL_GRAPH},
                {"Recombination currents", IVPANEL_RECOMBINATION_GRAPH}};
    if (panel == cvpanelhandle)
        return {{"Whole CV Panel", kWholePanel},
                {"Capacitance C(V)", CVPANEL_CAPACITANCE},
                {"Conductance G(V)", CVPANEL_CONDUCTANCE},
                {"Mott-Schottky 1/C^2 vs. V", CVPANEL_MOTT_SCHOTTKY},
                {"Apparent doping profile N(x)", CVPANEL_DOPING}};
    if (panel == cfpanelhandle)
        return {{"Whole Cf Panel", kWholePanel},
                {"Capacitance C(f)", CFPANEL_CAPACITANCE},
                {"Conductance G(f)", CFPANEL_CONDUCTANCE},
                {"Nyquist plot: Im(Z) vs. Re(Z)", CFPANEL_NYQUIST},
                {"Conductance/frequency G(f)/f vs. f", CFPANEL_CONDUCTANCE_OVER_OMEGA}};
    // One graph goes under two names here: abscissa 1 gives QE(lambda), another value QE(photon
    // energy).
    if (panel == qepanelhandle) {
        int abscissa = 0;
        ui::GetCtrlVal(qepanelhandle, QEPANEL_PLOT_ABSCISSA, abscissa);
        return {
            {"Whole Spectral Response Panel", kWholePanel},
            {abscissa == 1 ? "Quantum efficiency QE(lambda)" : "Quantum efficiency QE(photon energy)", QEPANEL_GRAPH}};
    }
    if (panel == recresultpanelhandle)
        return {{"Whole Recording Panel", kWholePanel}, {"Results graph only", kRecordGraph}};
    if (panel == scriptplotpanelhandle)
        return {{"Whole Script Visualisation Panel", kWholePanel}, {"Results graph only", kScriptGraph}};
    // The item must point at the graph in use: the copy's control while a measurement graph is
    // duplicated, otherwise the panel's own graph. CurveFitGraph in the scale popup makes the same
    // choice, so change both together.
    if (panel == curvefitplotpanelhandle)
        return {{"Whole Curve Fit Visualisation Panel", kWholePanel},
                {"Results graph only", measurement_graph_duplicated != 0 ? duplicatecontrol : kCurveFitGraph}};
    if (panel == ASpanelhandle)
        return {{"Whole Admittance Spectroscopy Panel", kWholePanel}, {"Results graph only", kASGraph}};
    if (panel == viewgradingpanelhandle)
        return {{"Whole Grading Panel", kWholePanel}, {"Grading graph only", kViewGradingGraph}};
    if (panel == gradingpanelhandle)
        return {{"Whole Grading Panel", kWholePanel}, {"Grading graph only", GRADINGPANEL_GRAPH}};
    if (panel == modelpanelhandle)
        return {{"Whole Model Setup Panel", kWholePanel}, {"Model graph only", MODELPANEL_GRAPH}};
    if (panel == absmodelpanelhandle)
        return {{"Whole Absorption Model Setup Panel", kWholePanel}, {"Absorption graph only", ABSMODELPANEL_GRAPH}};
    return {};
}

}  // namespace

ImageFileType ImageFileTypeOf(int formatValue) {
    if (formatValue == 1) return {"*.jpg", "Select a filename to save the graph in JPEG-format", ui::IMAGE_JPEG};
    if (formatValue == 2) return {"*.bmp", "Select a filename to save the graph in BMP-format", ui::IMAGE_BMP};
    return {"*.png", "Select a filename to save the graph in PNG-format", ui::IMAGE_PNG};
}

int SavePanelControls(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    const int popup = savepanelhandle;
    // Items of the panel saved before must go first; otherwise their control ids would be applied
    // to this panel.
    ui::ClearListCtrl(popup, SAVEPANEL_CHOICE);
    for (const Entry& e : EntriesOf(panel))
        ui::InsertListItem(popup, SAVEPANEL_CHOICE, -1, ui::Format("%s[w*]<%s", kLabelWidth, e.label), e.value);

    ui::InstallPopup(popup);
    bool save = false;
    for (;;) {
        int p = 0, c = 0;
        // A wait that can bring nothing ends the popup as its cancel button does.
        if (ui::GetUserEvent(true, p, c) < 0) break;
        // A control id means something only together with its panel, so an event from elsewhere
        // must not be compared with the popup's buttons.
        if (p != popup) continue;
        // Both buttons leave the loop; afterwards only `save` tells them apart, and it stays false
        // when the wait fails.
        if (c == SAVEPANEL_SAVE) save = true;
        if (c == SAVEPANEL_SAVE || c == SAVEPANEL_CANCEL) break;
    }
    ui::RemovePopup(popup);
    if (!save) return 0;

    // These defaults hold where the popup yields nothing: format 0 means PNG, and a negative
    // index, or an item value that is not an int, leaves the whole panel selected.
    int formatValue = 0, what = kWholePanel, quality = 100, index = -1;
    ui::GetCtrlVal(popup, SAVEPANEL_FORMAT, formatValue);
    ui::GetCtrlIndex(popup, SAVEPANEL_CHOICE, index);
    if (index >= 0) {
        ui::Value v;
        ui::GetValueFromIndex(popup, SAVEPANEL_CHOICE, index, v);
        if (const int* i = std::get_if<int>(&v)) what = *i;
    }
    ui::GetCtrlVal(popup, SAVEPANEL_QUALITY, quality);

    const ImageFileType type = ImageFileTypeOf(formatValue);
    ui::FileDialog dialog;
    dialog.directory = "";
    dialog.defaultSpec = type.pattern;
    dialog.title = type.title;
    dialog.mode = ui::FILE_SAVE;
    dialog.restrictDirectory = false;
    dialog.restrictExtension = true;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = false;
    std::string path;
    // A result below 1 counts as no file chosen, and nothing is written.
    if (ui::FileSelectPopup(dialog, path) < 1) return -1;

    // The graph id belongs to `panel`, where the save button was pressed, not to the popup.
    const int status = what == kWholePanel ? ui::SavePanelImage(panel, path, type.format, quality)
                                           : ui::SaveCtrlImage(panel, what, path, type.format, quality);
    // A picture that could not be written must not pass for saved.
    if (status < 0) VELDOErrorMessage("Save panel or graph", ui::Format("%s<Unable to write file %s", path));
    // Zero is returned after a failed write too; the message is the only sign of it.
    return 0;
}

// Works on the popup through its own handle and ignores the panel and control passed in. The test
// for 1 has to match the JPEG value in ImageFileTypeOf.
int SwitchJpegVisibility(int, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    int formatValue = 0;
    ui::GetCtrlVal(savepanelhandle, SAVEPANEL_FORMAT, formatValue);
    ui::SetCtrlAttribute(savepanelhandle, SAVEPANEL_QUALITY, ui::ATTR_VISIBLE, formatValue == 1 ? 1 : 0);
    return 0;
}

// The names are typed out as strings, so renaming a function here does not change the name it is
// registered under.
void RegisterResultImageCallbacks() {
    ui::RegisterControlCallback("SavePanelControls", SavePanelControls);
    ui::RegisterControlCallback("SwitchJpegVisibility", SwitchJpegVisibility);
}
