// The check of the data files that the working points and the cell name.
#include "app/file_check_panel.h"

#include <algorithm>
#include <string>

#include "app/action_panel.h"
#include "control/workpoint_panel.h"
#include "datafiles/file_found.h"
#include "datafiles/paths.h"
#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "model/workpoint.h"
#include "optics/illumination_panel.h"
#include "ui/format.h"
#include "ui/ui.h"

int NumberOfFilesNotFound = 0;
int NumberOfFilesNotFoundLines = 0;

namespace {

constexpr const char* kTitle = "Error whilst checking files for existence";

struct Check {
    int mode;  // 2 repair, 3 count
    int count = 0;

    void Report(const std::string& text) const { VELDOErrorMessage(kTitle, text); }
};

void SetIfThere(int panel, int control, const ui::Value& value) {
    if (ui::PanelExists(panel) && ui::ControlExists(panel, control)) ui::SetCtrlVal(panel, control, value);
}

// The standard spectrum into a working point whose spectrum file is missing. False (and counted)
// when the standard spectrum is missing too.
bool SetStandardSpectrum(Check& c, WorkPoint& point, int panel, int spectrumBox, const char* which) {
    const std::string missing = point.spectrumfile;
    std::string standard = DEFAULT_SPECTRUM_NAME;
    if (!IsFileFound(standard, FILEKIND_SPECTRUM)) {
        c.Report(ui::Format("Spectrum file%s %s not found; the standard spectrum AM1_5G 1 sun.spe is missing too",
                            which, missing));
        ++c.count;
        return false;
    }
    point.spectrumfile = DEFAULT_SPECTRUM_NAME;
    ui::ResetTextBox(panel, spectrumBox, DEFAULT_SPECTRUM_NAME);
    c.Report(ui::Format("Spectrum file%s %s not found; standard VELDO AM1.5G 1 sun spectrum set", which, missing));
    return true;
}

// Rows 1 to 4: the generation and spectrum files of a working point.
void CheckWorkPoint(Check& c, WorkPoint& point, int panel, int generationSwitch, int spectrumBox, int darkSwitch,
                    const char* which, int& generationMode) {
    if (point.generationspecified == 1 && point.generationfromfile == 1 &&
        !IsFileFound(point.generationfile, FILEKIND_GENERATION)) {
        if (c.mode == FILECHECK_COUNT) {
            ++c.count;
        } else {
            point.generationspecified = 0;
            generationMode = 0;
            SetIfThere(panel, generationSwitch, 0);
            c.Report(ui::Format("Generation file%s %s not found; illumination mode set to internal VELDO model", which,
                                point.generationfile));
            if (point.spectrumfromfile == 1 && !IsFileFound(point.spectrumfile, FILEKIND_SPECTRUM))
                SetStandardSpectrum(c, point, panel, spectrumBox, which);
            SpecifyIlluminationOrGeneration(panel, generationSwitch, ui::EVENT_COMMIT, nullptr, 0, -3);
        }
        return;
    }
    if (point.generationspecified == 0 && point.spectrumfromfile == 1 &&
        !IsFileFound(point.spectrumfile, FILEKIND_SPECTRUM)) {
        if (c.mode == FILECHECK_COUNT) {
            ++c.count;
        } else if (SetStandardSpectrum(c, point, panel, spectrumBox, which)) {
            DimCutoffWavelength(panel, darkSwitch, ui::EVENT_COMMIT, nullptr, 0, -3);
        }
    }
}

void CheckFilter(Check& c, ContactParameters& contact, const char* side) {
    if (contact.opticalFilter == 0 || contact.wavelengthIndependent != 0) return;
    if (IsFileFound(contact.filterfile, FILEKIND_FILTER)) return;
    if (c.mode == FILECHECK_COUNT) {
        ++c.count;
        return;
    }
    contact.wavelengthIndependent = 1;
    if (side != nullptr)
        c.Report(ui::Format("Filter file (%s contact) %s not found; switched to Filter from value", side,
                            contact.filterfile));
}

// A grading file (law 12) of a profile: repaired to a linear grading, with the message `message`
// forms (from the file name as completed by the search).
template <typename Message>
void CheckGrading(Check& c, Profile& profile, Message message) {
    if (profile.law != LAW_FROM_FILE || IsFileFound(profile.gradingfile, FILEKIND_GRADING)) return;
    if (c.mode == FILECHECK_COUNT) {
        ++c.count;
        return;
    }
    profile.law = LAW_LINEAR;
    SetProfileScaleParameters(profile);
    c.Report(message());
}

void CheckLayer(Check& c, LayerParameters& layer) {
    MaterialParameters& m = layer.material;
    const struct {
        Profile* profile;
        const char* label;
    } graded[] = {{&layer.composition, "Composition grading file"},
                  {&m.Eg, "Eg grading file"},
                  {&m.chi, "Chi grading file"},
                  {&m.eps, "Epsilon grading file"},
                  {&m.Nc, "NC grading file"},
                  {&m.Nv, "NV grading file"},
                  {&m.mu_n, "mu_n grading file"},
                  {&m.mu_p, "mu_p grading file"},
                  {&m.Massn, "m_e grading file"},
                  {&m.Massp, "m_h grading file"},
                  {&m.v_th_n, "v_thn grading file"},
                  {&m.v_th_p, "v_thp grading file"},
                  {&m.K_rad, "R_b_to_b grading file"},
                  {&m.c_n_auger, "Auger C_n grading file"},
                  {&m.c_p_auger, "Auger C_p grading file"}};
    for (const auto& g : graded) CheckGrading(c, *g.profile, [&] { return std::string(g.label); });

    LayerAbsorption& a = m.absorption;
    auto absorption = [&](bool selected, int& source, std::string& file, const char* material) {
        if (!selected || source != 1 || IsFileFound(file, FILEKIND_ABSORPTION)) return;
        if (c.mode == FILECHECK_COUNT) {
            ++c.count;
            return;
        }
        source = 0;
        c.Report(ui::Format("Layer %s: absorption file (pure %s) %s not found; absorption set to internal VELDO model",
                            layer.name, material, file));
    };
    absorption(layer.compositionMode != MATERIAL_PURE_B, a.absorptionsourceA, a.absorptionfileA, "A");
    absorption(layer.compositionMode != MATERIAL_PURE_A, a.absorptionsourceB, a.absorptionfileB, "B");

    const int defects = std::clamp(layer.srhteller, 0, MAX_NUM_DEFECTS);
    for (int d = 0; d < defects; ++d) {
        BulkRecombinationParameters& first = layer.srh[static_cast<std::size_t>(d)][0];
        CheckGrading(c, first.Nt, [&] {
            return ui::Format("Layer %s defect %i: Defect density grading file %s not found; Nt grading set to Linear",
                              layer.name, d, first.Nt.gradingfile);
        });
        if (IPV_Mode != 1) continue;
        for (const auto& [capture, carrier] :
             {std::pair{&first.optCaptElectrons, "electrons"}, std::pair{&first.optCaptHoles, "holes"}}) {
            if (capture->enabled == 0 || capture->fromModel != 0 || IsFileFound(capture->filename, FILEKIND_OPTCAPT))
                continue;
            if (c.mode == FILECHECK_COUNT) {
                ++c.count;
                continue;
            }
            capture->fromModel = 1;
            c.Report(
                ui::Format("Layer %s defect %i: Optical capture cross section file for %s %s not found; IPV "
                           "optcapt set to internal VELDO model",
                           layer.name, d, carrier, capture->filename));
        }
    }
}

}  // namespace

int CanAllFilesBeFound(int mode, CellDefinition* cell) {
    if (mode == FILECHECK_PANEL && ErrorMessageMode != 0) mode = FILECHECK_REPAIR;
    // Stand-in for the check on the check-files panel, which comes with that panel: until then a
    // panel check counts the missing files like mode 3.
    if (mode == FILECHECK_PANEL) mode = FILECHECK_COUNT;
    if (mode != FILECHECK_REPAIR && mode != FILECHECK_COUNT) {
        AllFilesFound = 0;
        return 0;
    }
    NumberOfFilesNotFound = 0;
    NumberOfFilesNotFoundLines = 0;
    Check c{mode};
    CheckWorkPoint(c, wp, actiepanelhandle, ACTIEPANEL_GENERATION_MODE, ACTIEPANEL_SPECTRUM_FILE, ACTIEPANEL_DARK, "",
                   Generation_Mode);
    CheckWorkPoint(c, secondwp, secondwppanelhandle, SECONDWPPANEL_GENERATION_MODE, SECONDWPPANEL_SPECTRUM_FILE,
                   SECONDWPPANEL_DARK, " (initial wp)", secondGeneration_Mode);
    CheckFilter(c, cell->leftContact, "left");
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) CheckLayer(c, cell->layer[static_cast<std::size_t>(l)]);
    CheckFilter(c, cell->rightContact, nullptr);
    NumberOfFilesNotFound = c.count;
    AllFilesFound = NumberOfFilesNotFound < 1 ? 1 : 0;
    DimUnDimActionButtons();
    return AllFilesFound;
}
