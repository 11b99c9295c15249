/*
 * Keeps the illumination controls of two panels in step with their working points. The callbacks
 * that touch a working point look up their panel with Of, which yields the control ids, the point
 * and the generation switch, so one body serves both panels. The generation-mode switch drives the
 * rest: it settles the mode, dims the blocks that do not apply, then runs the two source
 * callbacks, which load a chosen model and show the ideal current and the light powers. The
 * attenuated current is a product with the ideal current stored earlier, so that one has to be
 * computed first.
 */
#include "optics/illumination_panel.h"

#include <string>
#include <vector>

#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/ideal_current.h"
#include "optics/model_panel.h"
#include "optics/model_table_panel.h"
#include "optics/spectrum.h"
#include "ui/files.h"
#include "ui/ui.h"

int (*illuminationFileCheck)(int mode) = nullptr;

namespace {

// Stands for a control that a panel does not have. Set skips it; direct calls to the user
// interface have to test for it themselves.
constexpr int kNone = -1;

// The illumination controls of one working-point panel.
struct Light {
    // The two tables below fill these fields by position, so a field added or moved here must be
    // added or moved at the same place in both.
    int dark, generationMode, spectrumSource, spectrumFile, spectrumSelector1, spectrumSelector2, spectrumModel;
    int generationSource, generationFile, generationSelector, generationModel;
    int attenuation, idealCurrent, attenuatedCurrent, pSpectrum, pWindow, pIncident;
    int cutoff, shortLambda, longLambda, nd, transmission, side, stopAfterVoc, label, setModel;
};

constexpr Light kAction{ACTIEPANEL_DARK,
                        ACTIEPANEL_GENERATION_MODE,
                        ACTIEPANEL_SPECTRUM_SOURCE,
                        ACTIEPANEL_SPECTRUM_FILE,
                        ACTIEPANEL_SELECT_SPECTRUM,
                        ACTIEPANEL_SELECT_SPECTRUM_2,
                        ACTIEPANEL_SPECTRUM_MODEL,
                        ACTIEPANEL_GENERATION_SOURCE,
                        ACTIEPANEL_GENERATION_FILE,
                        ACTIEPANEL_SELECT_GENERATION,
                        ACTIEPANEL_GENERATION_MODEL,
                        ACTIEPANEL_ATTENUATION,
                        ACTIEPANEL_IDEAL_CURRENT,
                        ACTIEPANEL_ATTENUATED_CURRENT,
                        ACTIEPANEL_P_SPECTRUM,
                        ACTIEPANEL_P_AFTERCUTOFF,
                        ACTIEPANEL_P_INCIDENT,
                        ACTIEPANEL_CUTOFF,
                        ACTIEPANEL_CUTOFF_SHORT,
                        ACTIEPANEL_CUTOFF_LONG,
                        ACTIEPANEL_ND,
                        ACTIEPANEL_TRANSMISSION,
                        ACTIEPANEL_ILLUMINATION_SIDE,
                        ACTIEPANEL_IV_STOP_AFTER_VOC,
                        ACTIEPANEL_SPECTRUM_LABEL,
                        ACTIEPANEL_SET_MODEL};
// The second panel has no control for the illumination side and none for stopping after Voc, hence
// the two kNone entries.
constexpr Light kSecond{SECONDWPPANEL_DARK,
                        SECONDWPPANEL_GENERATION_MODE,
                        SECONDWPPANEL_SPECTRUM_SOURCE,
                        SECONDWPPANEL_SPECTRUM_FILE,
                        SECONDWPPANEL_SELECT_SPECTRUM,
                        SECONDWPPANEL_SELECT_SPECTRUM_2,
                        SECONDWPPANEL_SPECTRUM_MODEL,
                        SECONDWPPANEL_GENERATION_SOURCE,
                        SECONDWPPANEL_GENERATION_FILE,
                        SECONDWPPANEL_SELECT_GENERATION,
                        SECONDWPPANEL_GENERATION_MODEL,
                        SECONDWPPANEL_ATTENUATION,
                        SECONDWPPANEL_IDEAL_CURRENT,
                        SECONDWPPANEL_ATTENUATED_CURRENT,
                        SECONDWPPANEL_P_SPECTRUM,
                        SECONDWPPANEL_P_AFTERCUTOFF,
                        SECONDWPPANEL_P_INCIDENT,
                        SECONDWPPANEL_CUTOFF,
                        SECONDWPPANEL_CUTOFF_SHORT,
                        SECONDWPPANEL_CUTOFF_LONG,
                        SECONDWPPANEL_ND,
                        SECONDWPPANEL_TRANSMISSION,
                        kNone,
                        kNone,
                        SECONDWPPANEL_SPECTRUM_LABEL,
                        SECONDWPPANEL_SET_MODEL};

// The controls, working point and generation switch of a panel; false for another panel.
bool Of(int panel, const Light*& c, WorkPoint*& point, int*& global) {
    // The test for a positive handle keeps a panel number of 0 from matching a panel handle that
    // is itself still 0. The outputs are left untouched when false is returned.
    if (panel > 0 && panel == actiepanelhandle) {
        c = &kAction;
        point = &wp;
        global = &Generation_Mode;
        return true;
    }
    if (panel > 0 && panel == secondwppanelhandle) {
        c = &kSecond;
        point = &secondwp;
        global = &secondGeneration_Mode;
        return true;
    }
    return false;
}

int IntOf(int panel, int control) {
    int v = 0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

double DoubleOf(int panel, int control) {
    double v = 0.0;
    ui::GetCtrlVal(panel, control, v);
    return v;
}

void Set(int panel, int control, int attr, bool on) {
    if (control != kNone) ui::SetCtrlAttribute(panel, control, attr, on ? 1 : 0);
}

int FileCheck(int mode) { return illuminationFileCheck != nullptr ? illuminationFileCheck(mode) : 1; }

// The check mode a caller asks for by its second event datum.
int CheckMode(int eventData2) { return eventData2 < 0 ? -eventData2 : 1; }

std::string NamePart(const std::string& path) {
    std::string drive, directory, file;
    ui::SplitPath(path, drive, directory, file);
    return file;
}

std::string TextOf(int panel, int control) {
    std::string text;
    ui::GetCtrlVal(panel, control, text);
    return text;
}

constexpr const char* kIPVTitle = "Warning: IPV and generation-input file cannot be active together";

}  // namespace

// Dark and cut-off are read from the controls, but the generation mode comes from the caller,
// which may not have stored its final choice yet. Lit, with a given generation and the cut-off on,
// the spectrum block and the window limits are dimmed and the generation block is free. In the
// dark all three are dimmed.
void DimLightSourceBlocks(int generationGiven, int panel) {
    const Light* c = nullptr;
    WorkPoint* point = nullptr;
    int* global = nullptr;
    if (!Of(panel, c, point, global)) return;
    const bool dark = IntOf(panel, c->dark) == 1;
    const bool cutoff = IntOf(panel, c->cutoff) == 1;
    const bool given = generationGiven != 0;
    // Depends on the dark switch alone: if the mode dimmed it too, the user could not switch back.
    Set(panel, c->generationMode, ui::ATTR_DIMMED, dark);
    // The model set-up serves the spectrum model and the generation model alike.
    Set(panel, c->setModel, ui::ATTR_DIMMED, dark);
    for (int s : {c->spectrumSource, c->spectrumFile, c->spectrumSelector1, c->spectrumSelector2, c->spectrumModel,
                  c->label, c->nd, c->transmission, c->pSpectrum, c->pIncident, c->cutoff, c->side})
        Set(panel, s, ui::ATTR_DIMMED, dark || given);
    for (int g : {c->generationSource, c->generationFile, c->generationSelector, c->generationModel, c->attenuation,
                  c->idealCurrent, c->attenuatedCurrent})
        Set(panel, g, ui::ATTR_DIMMED, dark || !given);
    // The window limits need three things at once: light, a spectrum as the source, and the
    // cut-off switched on.
    for (int w : {c->shortLambda, c->longLambda, c->pWindow}) Set(panel, w, ui::ATTR_DIMMED, dark || given || !cutoff);
    if (dark) {
        // Zeroes the displayed value only; the ideal current in the working point is kept for when
        // the light returns.
        ui::SetCtrlVal(panel, c->attenuatedCurrent, 0.0);
        if (c->stopAfterVoc != kNone) {
            ui::SetCtrlAttribute(panel, c->stopAfterVoc, ui::ATTR_VISIBLE, 0);
            // Hiding the switch would leave its value in force, so it is also reset to 0. It does
            // not come back on by itself when the light returns.
            ui::SetCtrlVal(panel, c->stopAfterVoc, 0);
        }
    } else {
        // Puts back the current that the dark state had shown as 0, from the attenuation control
        // and the stored ideal current. The generation source is not read again for this.
        UpdateAttenuation(panel, c->attenuation, ui::EVENT_COMMIT, nullptr, 0, 0);
        Set(panel, c->stopAfterVoc, ui::ATTR_VISIBLE, true);
    }
}

int SpecifyIlluminationOrGeneration(int panel, int, int event, void*, int, int eventData2) {
    const Light* c = nullptr;
    WorkPoint* point = nullptr;
    int* global = nullptr;
    if (event != ui::EVENT_COMMIT || !Of(panel, c, point, global)) return 0;
    // A datum of -3 gives mode 3 and -2 gives mode 2; zero or a positive datum gives mode 1.
    const int mode = CheckMode(eventData2);
    // Provisional for a given generation: the user may still decline below, and the value is then
    // overwritten with the outcome.
    point->generationspecified = IntOf(panel, c->generationMode);
    int source = 0;
    if (point->generationspecified == 0) {
        *global = 0;
        DimLightSourceBlocks(0, panel);
        AllFilesFound = FileCheck(mode);
    } else {
        // Read in this branch only. For an illumination it stays 0, so the second file check
        // further down is not run after the one made here.
        source = IntOf(panel, c->generationSource);
        bool yes = true;
        // A given generation and IPV exclude each other. With ErrorMessageMode 0 the user decides;
        // otherwise nobody is asked, the change is logged and goes ahead because yes is still
        // true.
        if (IPV_Mode == 1) {
            if (ErrorMessageMode == 0) {
                yes = ui::ConfirmPopup(kIPVTitle,
                                       "You intend to enter 'Generation from file'\nWhen doing so, the IPV properties "
                                       "of your present problem will be switched of.\nDo you want to set 'Generation "
                                       "from file'?") == 1;
            } else {
                VELDOErrorMessage(kIPVTitle,
                                  "'Generation from file' was set, the IPV properties of the present problem are "
                                  "switched off");
            }
        }
        if (yes) {
            *global = 1;
            // Cleared on acceptance whatever it was before. When the user declines, it keeps its
            // value.
            IPV_Mode = 0;
            DimLightSourceBlocks(1, panel);
        } else {
            *global = 0;
            // The control already shows the declined choice and has to be put back to agree with
            // the switch.
            ui::SetCtrlVal(panel, c->generationMode, 0);
            DimLightSourceBlocks(0, panel);
        }
        // From here the working point and the switch agree, whichever way the question was
        // answered.
        point->generationspecified = *global;
    }
    if (*global == 1 && source == 1) AllFilesFound = FileCheck(mode);
    // Both source callbacks run in either mode, so the values in the dimmed block are refreshed
    // too. They read the source controls themselves and ignore the control number passed here.
    SetGxMode(panel, c->generationSource, ui::EVENT_COMMIT, nullptr, 0, 0);
    SetSpectrumMode(panel, c->spectrumSource, ui::EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

int SetGxMode(int panel, int, int event, void*, int, int) {
    const Light* c = nullptr;
    WorkPoint* point = nullptr;
    int* global = nullptr;
    if (event != ui::EVENT_COMMIT || !Of(panel, c, point, global)) return 0;
    int fromFile = 0;
    if (IntOf(panel, c->generationSource) != 0) {
        // Set before the check, which is given a mode but no working point and so cannot be told
        // of the new choice through its arguments. The final value is stored further down.
        point->generationfromfile = 1;
        AllFilesFound = FileCheck(1);
        // The check covers the problem's files together, so a missing file of another kind also
        // sends this switch back to the model.
        fromFile = AllFilesFound == 1 ? 1 : 0;
    }
    Set(panel, c->generationModel, ui::ATTR_VISIBLE, fromFile == 0);
    Set(panel, c->generationFile, ui::ATTR_VISIBLE, fromFile == 1);
    Set(panel, c->generationSelector, ui::ATTR_VISIBLE, fromFile == 1);
    // Written back because the choice may have fallen back from file to model; the control would
    // otherwise still say file.
    ui::SetCtrlVal(panel, c->generationSource, fromFile);
    point->generationfromfile = fromFile;
    if (fromFile == 0) {
        int number = 0;
        // A failed read or a number that is not positive leaves the model number of the working
        // point as it was.
        if (ui::GetCtrlVal(panel, c->generationModel, number) >= 0 && number > 0)
            point->generationmodel.modelnumber = number;
        // Kind 1 marks a generation model, kind 0 a spectrum model. The loader receives nothing
        // but the model, so kind and number have to be in place before the call.
        point->generationmodel.kind = 1;
        LoadActualModelParameterValues(&point->generationmodel);
    }
    ShowIdealCurrentFromGenerationFileOrModel(panel, point);
    return 0;
}

int SetSpectrumMode(int panel, int, int event, void*, int, int) {
    const Light* c = nullptr;
    WorkPoint* point = nullptr;
    int* global = nullptr;
    if (event != ui::EVENT_COMMIT || !Of(panel, c, point, global)) return 0;
    // Any non-zero control value is stored as 1, the value the comparison below tests for.
    point->spectrumfromfile = IntOf(panel, c->spectrumSource) != 0 ? 1 : 0;
    const bool file = point->spectrumfromfile == 1;
    Set(panel, c->spectrumModel, ui::ATTR_VISIBLE, !file);
    for (int f : {c->spectrumFile, c->spectrumSelector1, c->spectrumSelector2}) Set(panel, f, ui::ATTR_VISIBLE, file);
    if (!file) {
        int number = 0;
        // As for the generation model, the stored number survives an unusable control value.
        if (ui::GetCtrlVal(panel, c->spectrumModel, number) >= 0 && number > 0)
            point->spectrummodel.modelnumber = number;
        point->spectrummodel.kind = 0;
        LoadActualModelParameterValues(&point->spectrummodel);
    }
    CalculateIncidentLightIntensityFromSpectrumFileOrModel(panel, point);
    return 0;
}

int UpdateAttenuation(int panel, int, int event, void*, int, int) {
    const Light* c = nullptr;
    WorkPoint* point = nullptr;
    int* global = nullptr;
    if (event != ui::EVENT_COMMIT || !Of(panel, c, point, global)) return 0;
    const bool dark = IntOf(panel, c->dark) == 1;
    // Stored in the dark as well, so a change made there counts once the light is on.
    point->attenuation = DoubleOf(panel, c->attenuation);
    // The attenuation is a percentage: an ideal current of 20 mA/cm2 at 50 gives 50 x 20 x 0.01 =
    // 10 mA/cm2.
    ui::SetCtrlVal(panel, c->attenuatedCurrent, dark ? 0.0 : point->attenuation * point->idealcurrent * 0.01);
    return 0;
}

double ShowIdealCurrentFromGenerationFileOrModel(int panel, WorkPoint* point) {
    const Light* c = nullptr;
    WorkPoint* own = nullptr;
    int* global = nullptr;
    // The panel's own point is looked up but not used: the results belong to the point passed in,
    // while the panel determines the controls that show them.
    if (point == nullptr || !Of(panel, c, own, global)) return -1.0;
    const double S = CalculateIdealCurrentFromGenerationFileOrModel(panel, point);
    // Taken from the control, not from the working point, and not stored here; UpdateAttenuation
    // does the storing.
    const double a = DoubleOf(panel, c->attenuation);
    ui::SetCtrlVal(panel, c->idealCurrent, point->idealcurrent);
    ui::SetCtrlVal(panel, c->attenuatedCurrent, point->idealcurrent * a * 0.01);
    return S;
}

double CalculateIncidentLightIntensityFromSpectrumFileOrModel(int panel, WorkPoint* point) {
    const Light* c = nullptr;
    WorkPoint* own = nullptr;
    int* global = nullptr;
    if (point == nullptr || !Of(panel, c, own, global)) return -1.0;
    std::vector<double> wavelengths;
    std::vector<double> powers;
    // The powers shown below are read from the working point after this call. The two tables it
    // fills are not needed here.
    bepaal_spectrum(point, wavelengths, powers);
    ui::SetCtrlVal(panel, c->pSpectrum, point->P_spectrum);
    ui::SetCtrlVal(panel, c->pWindow, point->P_aftercutoff);
    ui::SetCtrlVal(panel, c->pIncident, point->P_incident);
    return point->P_spectrum;
}

int SetSpectrumPath(int panel, int control, int event, void*, int, int) {
    const Light* c = nullptr;
    WorkPoint* point = nullptr;
    int* global = nullptr;
    if (event != ui::EVENT_LEFT_CLICK || !Of(panel, c, point, global)) return 0;
    // Two selectors serve the same file box, and either opens the dialog.
    if (control != c->spectrumSelector1 && control != c->spectrumSelector2) return 0;
    int dimmed = 0;
    // The box is dimmed in the dark and for a given generation; a click is then ignored, so no
    // spectrum can be chosen that would not apply.
    ui::GetCtrlAttributeInt(panel, c->spectrumFile, ui::ATTR_DIMMED, dimmed);
    if (dimmed != 0) return 0;
    const std::string before = TextOf(panel, c->spectrumFile);
    ui::FileDialog dialog;
    dialog.directory = VELDO_SPECTRUM_DIRECTORY;
    dialog.defaultSpec = "*.spe";
    dialog.title = "Select a Spectrum File";
    dialog.mode = ui::FILE_SELECT;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = false;
    std::string path;
    // Anything but an existing file counts as no choice: the old text goes back into the box and
    // the working point is not touched.
    if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING) {
        ui::ResetTextBox(panel, c->spectrumFile, before);
        return 0;
    }
    // The full path and the bare file name are kept side by side and must change together.
    point->spectrumfile = path;
    point->spectrumfilename = NamePart(path);
    ui::ResetTextBox(panel, c->spectrumFile, path);
    // The dark switch's callback refreshes the dimming and, for an illumination, the powers after a
    // count-only file check.
    ui::DispatchControlEvent(panel, c->dark, ui::EVENT_COMMIT, 0, -3);
    return 0;
}

int SetGenerationPath(int panel, int control, int event, void*, int, int) {
    const Light* c = nullptr;
    WorkPoint* point = nullptr;
    int* global = nullptr;
    if (event != ui::EVENT_LEFT_CLICK || !Of(panel, c, point, global) || control != c->generationSelector) return 0;
    const std::string before = TextOf(panel, c->generationFile);
    ui::FileDialog dialog;
    dialog.directory = VELDO_GENERATION_DIRECTORY;
    dialog.defaultSpec = "*.gen";
    dialog.typeList = "*.gen";
    dialog.title = "Select a generation file with G(x) data";
    dialog.mode = ui::FILE_SELECT;
    dialog.restrictExtension = true;
    dialog.allowCancel = true;
    dialog.allowMakeDirectory = false;
    std::string path;
    if (ui::FileSelectPopup(dialog, path) != ui::FILE_EXISTING) {
        ui::ResetTextBox(panel, c->generationFile, before);
        // Differs from the spectrum selector, which returns 0 here: a caller can tell that no file
        // was chosen.
        return -1;
    }
    point->generationfile = path;
    point->generationfilename = NamePart(path);
    ui::ResetTextBox(panel, c->generationFile, path);
    // Choosing a generation file implies a given generation. The source flag is not set here;
    // SetGxMode shows this selector only while that flag is 1, so the recalculation then reads the
    // new file.
    point->generationspecified = 1;
    ShowIdealCurrentFromGenerationFileOrModel(panel, point);
    return 0;
}

int GenerationOK(int panel, int, int event, void*, int, int) {
    if (event != ui::EVENT_COMMIT) return 0;
    ui::HidePanel(panel);
    ui::DisplayPanel(actiepanelhandle);
    return 0;
}

void RegisterIlluminationCallbacks() {
    // The strings are the keys of the binding and do not follow a renamed function by themselves.
    ui::RegisterControlCallback("SpecifyIlluminationOrGeneration", SpecifyIlluminationOrGeneration);
    ui::RegisterControlCallback("SetGxMode", SetGxMode);
    ui::RegisterControlCallback("SetSpectrumMode", SetSpectrumMode);
    ui::RegisterControlCallback("UpdateAttenuation", UpdateAttenuation);
    ui::RegisterControlCallback("SetSpectrumPath", SetSpectrumPath);
    ui::RegisterControlCallback("SetGenerationPath", SetGenerationPath);
    ui::RegisterControlCallback("GenerationOK", GenerationOK);
}
