/*
 * Fills a WorkPoint with starting values and ties it to the action panel. Numbers, switches and
 * the two analytical models are set first. The three file names then come from the panel's text
 * boxes. A name that IsFileFound rejects is replaced by a default, which goes into the record and
 * back onto the panel, so that both show the same name.
 */
#include "datafiles/workpoint_files.h"

#include "datafiles/file_found.h"
#include "datafiles/paths.h"
#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/panels.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// The text of a text box of the action panel; "" when the panel or control is missing.
std::string ActionPanelText(int control) {
    std::string text;
    // A negative result, not an exception, marks a missing panel or control; the caller then goes
    // on with an empty name.
    if (ui::GetCtrlVal(actiepanelhandle, control, text) < 0) return {};
    // A text box holds lines; a file name is its first line.
    const std::size_t end = text.find_first_of("\r\n");
    // For example "a.def\r\nold" becomes "a.def".
    if (end != std::string::npos) text.erase(end);
    return text;
}

void SetActionPanelText(int control, const std::string& text) {
    if (ui::GetControlKind(actiepanelhandle, control) == ui::ControlKind::TextBox)
        ui::ResetTextBox(actiepanelhandle, control, text);
    else
        ui::SetCtrlVal(actiepanelhandle, control, text);
}

// The name without drive and directory.
std::string BareName(const std::string& path) {
    std::string bare;
    // The kind only matters for the full path, which is not asked for here, so FILEKIND_UNKNOWN
    // will do.
    CheckVELDOPaths(nullptr, &bare, path, FILEKIND_UNKNOWN);
    return bare;
}

}  // namespace

void InitialiseWorkPoint(WorkPoint* point) {
    WorkPoint& p = *point;
    p.T = 300.0;
    p.illuminatedfrom = 1;
    p.attenuation = 100.0;
    p.idealcurrent = 0.0;
    p.seriesresistance = 0;
    p.Rs = 0.0;
    p.shuntconductance = 0;
    p.Gsh = 0.0;
    p.generationspecified = 0;
    p.dark = 1;
    p.spectrumcutoff = 0;
    p.shortlambda = 200.0;
    p.longlambda = 2000.0;
    p.ND = 0.0;
    p.f = 1e6;
    p.V = 0.0;
    p.spectrumfromfile = 1;
    p.generationfromfile = 0;

    // The names, kinds and numbers below come after these calls, so they stand whatever
    // InitialiseModel writes.
    InitialiseModel(&p.spectrummodel);
    InitialiseModel(&p.generationmodel);
    p.spectrummodel.modelname = "analytical model for the spectrum";
    p.spectrummodel.kind = MODELKIND_SPECTRUM;
    p.spectrummodel.modelnumber = 42;
    p.generationmodel.modelname = "analytical model for the generation G(x)";
    p.generationmodel.kind = MODELKIND_GENERATION;
    p.generationmodel.modelnumber = 21;

    p.deffilename = ActionPanelText(ACTIEPANEL_PROBLEM_FILE);
    if (!IsFileFound(p.deffilename, FILEKIND_DEFINITION)) {
        p.deffilename = NEW_PROBLEM_TEXT;
        SetActionPanelText(ACTIEPANEL_PROBLEM_FILE, p.deffilename);
    }

    p.spectrumfile = ActionPanelText(ACTIEPANEL_SPECTRUM_FILE);
    if (!IsFileFound(p.spectrumfile, FILEKIND_SPECTRUM)) {
        p.spectrumfile = ui::MakePathname(VELDO_SPECTRUM_DIRECTORY, DEFAULT_SPECTRUM_NAME);
        SetActionPanelText(ACTIEPANEL_SPECTRUM_FILE, p.spectrumfile);
    }
    // Taken after the fallback above, so the bare name belongs to the file finally chosen.
    p.spectrumfilename = BareName(p.spectrumfile);

    p.generationfile = ActionPanelText(ACTIEPANEL_GENERATION_FILE);
    if (!IsFileFound(p.generationfile, FILEKIND_GENERATION)) {
        p.generationfile = ui::MakePathname(VELDO_GENERATION_DIRECTORY, DEFAULT_GENERATION_NAME);
        SetActionPanelText(ACTIEPANEL_GENERATION_FILE, p.generationfile);
    }
    p.generationfilename = BareName(p.generationfile);
}
