// Writing one batch value into the problem: the dispatch on the object code, and the groups of the
// layers, defects, metastable transitions, interfaces, contacts, the internal front, the general
// tunnelling switches, the working points and the illumination.
#include "control/batch_setter.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "control/resistance_panel.h"
#include "datafiles/paths.h"
#include "grading/batch_names.h"
#include "model/batch_object_codes.h"
#include "model/batch_setup.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/energy_distribution.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/input_set.h"
#include "model/light_settings.h"
#include "model/metastable.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "model/workpoint.h"
#include "optics/absorption_models.h"
#include "ui/ui.h"

// Routines that other parts of the program supply. Without `label` a message shows the row's four
// codes instead; without `readMaterial` or `loadSecondWorkpoint` a value that needs it is refused.
BatchSetterServices batchSetterServices;

namespace {

// Rises by one for each refusal and is not reset here, so a caller compares it before and after a
// call instead of testing it for zero.
int refusedValues = 0;

constexpr const char* kTitle = "Error whilst setting a batch value";

// Object codes (first level).
constexpr int kLastLayer = MAX_NUM_LAYERS - 1;
using namespace batchobject;

std::string Number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Without a label routine the row is named by its codes, for example "(3, 24, 0, 1)".
std::string LabelOf(const BatchParameter& row) {
    if (batchSetterServices.label != nullptr) return batchSetterServices.label(row);
    std::string label = "(";
    for (int code : {row.BP1, row.BP2, row.BP3, row.BP4}) {
        if (label.size() > 1) label += ", ";
        label += std::to_string(code);
    }
    label += ')';
    return label;
}

// Reports why the value of `row` is not used. Returns 0, the result of a refused value.
int Refuse(const BatchParameter& row, const std::string& why) {
    std::string text = "Batch parameter ";
    text += LabelOf(row);
    text += ": ";
    text += why;
    VELDOErrorMessage(kTitle, text);
    // The 0 returned below is also what many accepted values give, so this count is the only mark
    // of a refusal that the caller can rely on.
    ++refusedValues;
    return 0;
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. The limits are applied before the cast
// because converting a double outside the range of int is undefined. A NaN would pass both tests;
// ChangeBatchParameterValue stops it before any setter runs.
int Truncated(double value) {
    const double t = std::trunc(value);
    if (t > 2147483647.0) return 2147483647;
    if (t < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(t);
}

// The entry of the row's file list that `value` numbers, or false after a message.
bool ListEntry(const BatchParameter& row, double value, std::string& entry) {
    const double index = std::trunc(value);
    const auto n = row.valuelistChartype.size();
    // Compared as a double, before the cast to an unsigned index. In a list of 3 files 2.7 picks
    // entry 2, 3.0 is refused, and -0.5 is cut to zero and picks entry 0.
    if (index < 0.0 || index >= static_cast<double>(n)) {
        Refuse(row, "no file number " + Number(index) + " in its list of " + std::to_string(n) + " files");
        return false;
    }
    entry = row.valuelistChartype[static_cast<std::size_t>(index)];
    return true;
}

// A path that fits a file-name field, or false after a message naming it.
bool Fits(const BatchParameter& row, const std::string& path) {
    if (static_cast<int>(path.size()) <= MAX_FILENAME_LENGTH) return true;
    Refuse(row, "the file name \"" + path + "\" is longer than " + std::to_string(MAX_FILENAME_LENGTH) + " characters");
    return false;
}

// The entry of the list made a path by the rule of its file kind.
bool ListPath(const BatchParameter& row, double value, int kind, std::string& path) {
    std::string entry;
    if (!ListEntry(row, value, entry)) return false;
    std::string full;
    CheckVELDOPaths(&full, nullptr, entry, kind);
    if (!Fits(row, full)) return false;
    // Written only after both the list and the length test have passed, so a caller's field keeps
    // its old name when the value is refused.
    path = full;
    return true;
}

// The field code that the profile setter uses for `level4` on `profile`.
int ProfileField(const Profile& profile, int level4) {
    // A uniform profile has a single value, so the row's own field code is ignored: the value goes
    // to the left side for a profile over position and to the pure A value otherwise.
    if (profile.law == LAW_UNIFORM) return profile.dependence == DEPENDENCE_POSITION ? BP4_LEFT_SIDE : BP4_PURE_A;
    return level4;
}

bool ProfileTakesFile(const Profile& profile, int level4) {
    // The value is a file number either because the profile's law already reads a file or because
    // the row addresses the grading-file field itself.
    return profile.law == LAW_FROM_FILE || ProfileField(profile, level4) == BP4_GRADING_FILE;
}

// Sets a profile field through the profile setter; a file entry is checked here first, so that a
// refused value leaves the profile as it was. Returns false when refused.
bool SetProfile(const BatchParameter& row, Profile& profile, double value) {
    if (ProfileTakesFile(profile, row.BP4)) {
        // The path built here serves only the test. The profile setter below receives the file
        // number, not the path.
        std::string path;
        if (!ListPath(row, value, FILEKIND_GRADING, path)) return false;
    }
    return SetBatchParaInProfile(profile, value, row) == 0;
}

// ---------------------------------------------------------------------------------------------
// Contacts, the internal front and the general tunnelling switches
// ---------------------------------------------------------------------------------------------

int SetContact(const BatchParameter& row, ContactParameters& contact, double value) {
    // A code without a case changes nothing and does not count as refused, so the batch goes on
    // with the contact as it was.
    switch (row.BP2) {
        case 100: contact.Sn = value; break;
        case 101: contact.Sp = value; break;
        case 102: contact.Fi_m = value; break;
        case 103: contact.filterValue = value; break;
        // The complement is stored in the same field as code 103 uses: a value of 0.3 becomes a
        // filter value of 0.7.
        case 104: contact.filterValue = 1.0 - value; break;
        case 105:
            // A tunnelling mass also turns on this contact's switch and the general one, so that
            // the mass being varied is not left behind a closed switch. Code 107 sets the
            // contact's own switch alone.
            contact.tunnelingToContact = 1;
            parameterset1.convParas.Tunnelcontact_allowed = 1;
            contact.me = value;
            break;
        case 106:
            contact.tunnelingToContact = 1;
            parameterset1.convParas.Tunnelcontact_allowed = 1;
            contact.mh = value;
            break;
        case 107: contact.tunnelingToContact = Truncated(value); break;
        case 108: {
            std::string path;
            if (ListPath(row, value, FILEKIND_FILTER, path)) contact.filterfile = path;
            break;
        }
        default: break;
    }
    return 0;
}

// These general switches are also turned on by rows that set a tunnelling mass. Rows are written
// in order of their level, so a mass row below a switch row puts the switch back to 1.
int SetTunnelSwitch(const BatchParameter& row, double value) {
    ConvergenceParameters& c = parameterset1.convParas;
    switch (row.BP2) {
        case 400: c.TunnelBtoB_allowed = Truncated(value); break;
        case 401: c.Tunnelintraband_allowed = Truncated(value); break;
        case 402: c.Tunneliface_allowed = Truncated(value); break;
        case 403: c.Tunnelcontact_allowed = Truncated(value); break;
        default: break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Layers
// ---------------------------------------------------------------------------------------------

int SetAbsorptionModel(const BatchParameter& row, LayerParameters& layer, double value) {
    if (row.BP3 < ABSMODEL_BACKGROUND || row.BP3 > ABSMODEL_TAIL) return 0;
    // A stored batch file gives the absorption parameters back with the codes of the other models.
    const int level4 = row.BP4 >= 201 && row.BP4 <= 205 ? row.BP4 + 100 : row.BP4;
    // After the shift, 203 from a stored file and 303 both select parameter 303 - 301 = 2. The
    // bounds keep the index within 0 to 4.
    if (level4 < 301 || level4 > 305) return 0;
    const int number = BP_ModelNumberToModelNumber(row.BP3);
    // One model has two positions, in the program-wide parameter table and among the submodels of
    // a layer. Both are checked before anything is written, so the two copies cannot end up with
    // only one of them changed.
    const int tableIndex = AbsorptionModelNumberToModelIndex(number);
    const int submodel = AbsorptionModelNumberToAbsorptionIndex(number);
    if (tableIndex < 0 || tableIndex >= NUMBER_OF_MODELS || submodel < 0 || submodel >= NUMBER_OF_ABSORPTION_SUBMODELS)
        return 0;
    const auto p = static_cast<std::size_t>(level4 - 301);
    AbsorptionModel& model =
        row.BP2 == 15 ? layer.material.absorption.absorptionmodelA : layer.material.absorption.absorptionmodelB;
    ModelParameters& sub = model.submodels[static_cast<std::size_t>(submodel)];
    // Varying a parameter also puts its submodel in use, even if the layer did not use it before.
    sub.inuse = 1;
    sub.values[p] = value;
    ActualModelParameters[tableIndex].values[p] = value;
    return 0;
}

int SetMaterialFile(const BatchParameter& row, LayerParameters& layer, double value) {
    std::string path;
    if (!ListPath(row, value, FILEKIND_MATERIAL, path)) return 0;
    if (batchSetterServices.readMaterial == nullptr)
        return Refuse(row, "the material file \"" + path + "\" cannot be read here");
    // Any code other than the two pure ones reads the file for both pure materials.
    const int choice = row.BP4 == BP4_PURE_A   ? MATERIAL_PURE_A
                       : row.BP4 == BP4_PURE_B ? MATERIAL_PURE_B
                                               : MATERIAL_BOTH;
    batchSetterServices.readMaterial(path, choice, &layer, 1, 1, 1);
    return 0;
}

int SetDefect(const BatchParameter& row, LayerParameters& layer, double value);
int SetMetastable(const BatchParameter& row, LayerParameters& layer, double value);

int SetLayer(const BatchParameter& row, double value) {
    LayerParameters& layer = zonnecel.layer[static_cast<std::size_t>(row.BP1)];
    MaterialParameters& m = layer.material;
    // The lowest codes are the defect numbers themselves and must be sorted out before the switch,
    // which treats its codes as layer properties.
    if (row.BP2 >= 0 && row.BP2 < MAX_NUM_DEFECTS) return SetDefect(row, layer, value);
    if (row.BP2 == 30 || row.BP2 == 31) return SetMetastable(row, layer, value);
    switch (row.BP2) {
        case 53: m.d = value; return 0;
        case 24:
        case 25: {
            Profile& mass = row.BP2 == 24 ? m.Massn : m.Massp;
            // A refused mass returns before the two switches are touched, so tunnelling is not
            // turned on for a value that was not used.
            if (!SetProfile(row, mass, value)) return 0;
            m.TunnelingInLayer = 1;
            parameterset1.convParas.TunnelBtoB_allowed = 1;
            return 0;
        }
        case 26: m.TunnelingInLayer = Truncated(value); return 0;
        case 20:
            if (!SetProfile(row, layer.composition, value)) return 0;
            // A uniform composition keeps its two ends equal.
            if (layer.composition.law == LAW_UNIFORM_Y) layer.composition.right = value;
            return 0;
        case 29: {
            std::string path;
            if (!ListPath(row, value, FILEKIND_GRADING, path)) return 0;
            layer.composition.gradingfile = path;
            // Set back together with the name, so the state noted for the earlier grading file is
            // not carried over to the new one.
            layer.composition.filestate = 0;
            return 0;
        }
        case 27:
        case 28: {
            std::string path;
            if (!ListPath(row, value, FILEKIND_ABSORPTION, path)) return 0;
            (row.BP2 == 27 ? m.absorption.absorptionfileA : m.absorption.absorptionfileB) = path;
            return 0;
        }
        case 15:
        case 16: return SetAbsorptionModel(row, layer, value);
        case 40: return SetMaterialFile(row, layer, value);
        default: {
            // The graded properties; any other code has no profile and changes nothing.
            Profile* profile = LayerProfileOfBatchCode(layer, row.BP2);
            // The result can be dropped here: a refused file number has already been reported and
            // counted by the list check.
            if (profile != nullptr) SetProfile(row, *profile, value);
            return 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Bulk defects and metastable transitions
// ---------------------------------------------------------------------------------------------

bool IsDistributed(const EnergyDistribution& e) { return e.type != ENERGYDISTR_SINGLE; }

// The value a density profile field receives for a peak density: divided by the first level's
// peak-to-total ratio where the field holds a density. False after a message when that ratio
// cannot convert it.
bool PeakToTotal(const BatchParameter& row, const BulkRecombinationParameters& first, double value, double& total) {
    const Profile& nt = first.Nt;
    total = value;
    if (ProfileTakesFile(nt, row.BP4)) return true;  // the value numbers a grading file
    // The field must be the one SetProfile will really write. For a uniform profile that is its
    // single density, whatever field the row names, so the density is converted.
    const int field = ProfileField(nt, row.BP4);
    // Parameter 5, and parameters 3 and 4 while their scale flags are 0, are not treated as
    // densities and pass unchanged.
    if (field == BP4_PROFILE_PAR5) return true;
    if (field == BP4_PROFILE_PAR3 && nt.scalepar3 == 0) return true;
    if (field == BP4_PROFILE_PAR4 && nt.scalepar4 == 0) return true;
    const EnergyDistribution& e = first.energydistribution;
    const double r = e.peaktototal;
    // The tests are written so that a NaN fails them as well. A distribution other than a single
    // level also needs a positive Ekar before its ratio counts as usable.
    if (!std::isfinite(r) || r <= 0.0 || (IsDistributed(e) && !(e.Ekar > 0.0))) {
        Refuse(row, "peak density cannot be converted: peak-to-total ratio " + Number(r));
        return false;
    }
    // With a ratio of 0.5 a peak of 1e15 becomes a total of 2e15.
    total = value / r;
    // A very small ratio can still push the quotient beyond the range of a double, so the result
    // is tested as well.
    if (!std::isfinite(total)) {
        Refuse(row, "peak density cannot be converted: peak-to-total ratio " + Number(r));
        return false;
    }
    return true;
}

void SetOpticalCapture(const BatchParameter& row, OpticalCaptureProperties& capture, double value) {
    std::string entry;
    if (!ListEntry(row, value, entry)) return;
    // Joined to the optical-capture directory whatever the entry holds.
    const std::string path = VELDO_OPTCAPT_DIRECTORY + "/" + entry;
    // A name that is too long is reported by Fits, and the earlier file name stays.
    if (Fits(row, path)) capture.filename = path;
}

int SetDefect(const BatchParameter& row, LayerParameters& layer, double value) {
    const int defect = row.BP2;
    auto& levels = layer.srh[static_cast<std::size_t>(defect)];
    // Codes 101 to 104 choose levels 0 to 3 of the defect; any other code means the first level.
    const int level = row.BP4 >= 101 && row.BP4 <= 104 ? row.BP4 - 101 : 0;
    BulkRecombinationParameters& l = levels[static_cast<std::size_t>(level)];
    // The density profile and Ekar are written to the first level whatever level the row names,
    // while cross-sections, energies and optical capture go to the level chosen.
    BulkRecombinationParameters& first = levels[0];
    switch (row.BP3) {
        case 0:
            l.sigma_n = value;
            // Called after the new cross-section is stored, since the metastable copies are
            // brought in line with the defect's values. Without it a layer with metastable defects
            // would keep the earlier ones there.
            SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(&layer, defect);
            break;
        case 1:
            l.sigma_p = value;
            SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(&layer, defect);
            break;
        case 2: l.energydistribution.Et = value; break;
        case 3: SetProfile(row, first.Nt, value); break;
        case 4: {
            double total = 0.0;
            // The converted density passes through the same row and field test as a direct one, so
            // peak and total density rows address the profile alike.
            if (PeakToTotal(row, first, value, total)) SetProfile(row, first.Nt, total);
            break;
        }
        case 5: first.energydistribution.Ekar = value; break;
        case 7: l.optCaptElectrons.n = value; break;
        case 8: l.optCaptElectrons.mEff = value; break;
        case 9: l.optCaptElectrons.Eeff = value; break;
        case 10: l.optCaptElectrons.Emax = value; break;
        case 11: l.optCaptHoles.n = value; break;
        case 12: l.optCaptHoles.mEff = value; break;
        case 13: l.optCaptHoles.Eeff = value; break;
        case 14: l.optCaptHoles.Emax = value; break;
        case 29: SetOpticalCapture(row, l.optCaptElectrons, value); break;
        case 30: SetOpticalCapture(row, l.optCaptHoles, value); break;
        default: break;
    }
    return 0;
}

int SetMetastable(const BatchParameter& row, LayerParameters& layer, double value) {
    // Codes 30 and 31 become transitions 0 and 1; SetLayer lets no other code through to here.
    MetaStableDefectParameters& t = layer.metadefect[static_cast<std::size_t>(row.BP2 - 30)];
    switch (row.BP3) {
        case 32: t.Eact_EE = value; break;
        case 33: t.Eact_HC = value; break;
        case 34: t.Eact_EC = value; break;
        case 35: t.Eact_HE = value; break;
        case 36: t.Eact_TR = value; break;
        case 37: SetProfile(row, t.NtProfile, value); break;
        // A row without one of the codes above addresses the switch of the transition itself.
        default: t.allowmeta = Truncated(value); break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------------

// The distribution `e` with its peak-to-total ratio recomputed, or false after a message when the
// ratio would not be a finite positive number.
bool RecomputedRatio(const BatchParameter& row, EnergyDistribution& e) {
    // The caller passes a copy of its distribution, so a ratio that proves unusable has not yet
    // changed the interface.
    DeterminePeakToTotal(&e);
    const double r = e.peaktototal;
    if (std::isfinite(r) && r > 0.0 && !(IsDistributed(e) && !(e.Ekar > 0.0))) return true;
    Refuse(row, "peak density cannot be converted: peak-to-total ratio " + Number(r));
    return false;
}

void SetInterfaceDefect(const BatchParameter& row, InterfaceRecombinationParameters& d, double value) {
    switch (row.BP3) {
        // An interface defect has a cross-section for each side, and one batch value sets both.
        case 15: d.sigma_nleft = d.sigma_nright = value; return;
        case 16: d.sigma_pleft = d.sigma_pright = value; return;
        case 17: d.energydistribution.Et = value; return;
        case 18:
        case 28:
        case 19: {
            // Total density, peak density and distribution must agree, so all three are worked out
            // on local values and stored together at the end. A refusal on the way leaves the
            // defect as it was.
            EnergyDistribution e = d.energydistribution;
            // The new width must be in place before the ratio is recomputed, because the ratio
            // depends on it.
            if (row.BP3 == 19) e.Ekar = value;
            if (!RecomputedRatio(row, e)) return;
            const double r = e.peaktototal;
            double total = d.Ntotal;
            double peak = d.N;
            // With a ratio of 4, code 18 and a total of 1e11 give a peak of 4e11; code 28 and a
            // peak of 4e11 give a total of 1e11.
            if (row.BP3 == 18) {
                total = value;
                peak = value * r;
            } else if (row.BP3 == 28) {
                peak = value;
                total = value / r;
            } else {
                // A change of width keeps the total and moves the peak: a total of 1e11 and a new
                // ratio of 5 give a peak of 5e11.
                peak = d.Ntotal * r;
            }
            if (!std::isfinite(total) || !std::isfinite(peak)) {
                Refuse(row, "peak density cannot be converted: peak-to-total ratio " + Number(r));
                return;
            }
            d.energydistribution = e;
            d.Ntotal = total;
            d.N = peak;
            return;
        }
        case 20:
            // As with the contacts, a mass turns on the trap's own switch and the general one for
            // interfaces; code 22 sets the trap's switch alone.
            d.tunnelingToTrap = 1;
            parameterset1.convParas.Tunneliface_allowed = 1;
            d.me = value;
            return;
        case 21:
            d.tunnelingToTrap = 1;
            parameterset1.convParas.Tunneliface_allowed = 1;
            d.mh = value;
            return;
        case 22: d.tunnelingToTrap = Truncated(value); return;
        default: return;
    }
}

int SetInterface(const BatchParameter& row, double value) {
    // ChangeBatchParameterValue has already checked that the code lies between the first and last
    // interface, so the difference needs no test here.
    InterfaceParameters& f = zonnecel.interface[static_cast<std::size_t>(row.BP1 - kFirstInterface)];
    switch (row.BP2) {
        case 200:
        case 201:
        case 202: SetInterfaceDefect(row, f.IFdefect[static_cast<std::size_t>(row.BP2 - 200)], value); break;
        case 203:
            // This mass belongs to tunnelling within a band, so it opens a different general
            // switch from the one the interface defects use.
            f.IBtunneling = 1;
            parameterset1.convParas.Tunnelintraband_allowed = 1;
            f.me = value;
            break;
        case 204:
            f.IBtunneling = 1;
            parameterset1.convParas.Tunnelintraband_allowed = 1;
            f.mh = value;
            break;
        case 205: f.IBtunneling = Truncated(value); break;
        default: break;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The working points and the illumination
// ---------------------------------------------------------------------------------------------

// The controls and records of one working point.
struct WorkPointTarget {
    // Holds the control numbers of one panel together with references to the program's own
    // records, so the setters below can serve either working point and what they write reaches the
    // real data.
    bool initial;
    int panel;
    int temperature, voltage, dark, nd, transmission, cutoff, shortlambda, longlambda, attenuation;
    int spectrumsource, generationsource, spectrummodel, generationmodel;
    WorkPoint& record;
    GenerationParameters& light;
};

WorkPointTarget TargetOf(bool initial) {
    // The values are matched to the fields by position. Nearly all are plain ints, so two controls
    // in the wrong order would compile and write to the wrong place; a new field must be added to
    // both lists at the same position.
    if (initial)
        return {true,
                secondwppanelhandle,
                SECONDWPPANEL_TEMPERATURE,
                SECONDWPPANEL_VOLTAGE,
                SECONDWPPANEL_DARK,
                SECONDWPPANEL_ND,
                SECONDWPPANEL_TRANSMISSION,
                SECONDWPPANEL_CUTOFF,
                SECONDWPPANEL_CUTOFF_SHORT,
                SECONDWPPANEL_CUTOFF_LONG,
                SECONDWPPANEL_ATTENUATION,
                SECONDWPPANEL_SPECTRUM_SOURCE,
                SECONDWPPANEL_GENERATION_SOURCE,
                SECONDWPPANEL_SPECTRUM_MODEL,
                SECONDWPPANEL_GENERATION_MODEL,
                secondwp,
                secondgeneratieparameters};
    return {false,
            actiepanelhandle,
            ACTIEPANEL_TEMPERATURE,
            ACTIEPANEL_VOLTAGE,
            ACTIEPANEL_DARK,
            ACTIEPANEL_ND,
            ACTIEPANEL_TRANSMISSION,
            ACTIEPANEL_CUTOFF,
            ACTIEPANEL_CUTOFF_SHORT,
            ACTIEPANEL_CUTOFF_LONG,
            ACTIEPANEL_ATTENUATION,
            ACTIEPANEL_SPECTRUM_SOURCE,
            ACTIEPANEL_GENERATION_SOURCE,
            ACTIEPANEL_SPECTRUM_MODEL,
            ACTIEPANEL_GENERATION_MODEL,
            wp,
            generatieparameters};
}

// Called by most light settings, so that the value is not set while the working point stays dark.
// A row that sets the dark switch is therefore overruled by such a light row at a deeper level.
void LightOn(const WorkPointTarget& w) { ui::SetCtrlVal(w.panel, w.dark, 0); }

void SetCutoff(const BatchParameter& row, const WorkPointTarget& w, double value) {
    LightOn(w);
    if (row.BP3 == 23) {
        // Code 23 writes the cut-off switch itself, so it may also turn the cut-off off; codes 24
        // and 25 set a limit and turn it on.
        ui::SetCtrlVal(w.panel, w.cutoff, Truncated(value));
        return;
    }
    if (row.BP3 != 24 && row.BP3 != 25) return;
    const bool isShort = row.BP3 == 24;
    ui::SetCtrlVal(w.panel, w.cutoff, 1);
    double other = 0.0;
    ui::GetCtrlVal(w.panel, isShort ? w.longlambda : w.shortlambda, other);
    // With a long limit of 800 a short value of 800 becomes 799; with a short limit of 300 a long
    // value of 300 becomes 301.
    double v = value;
    // Two equal cut-offs would leave no window: the new one moves 1 nm outwards.
    if (std::fabs(v - other) < 1e-4) v = isShort ? value - 1.0 : value + 1.0;
    ui::SetCtrlVal(w.panel, isShort ? w.shortlambda : w.longlambda, v);
}

void SetQELight(const BatchParameter& row, const WorkPointTarget& w, double value) {
    if (row.BP3 == 26) {
        // Each of the two quantities selects its own mode, so when a batch holds both, the row set
        // last decides which one counts.
        w.light.QEmode = 1;
        w.light.numberofphotons = w.initial ? value : value * kPerCm2ToPerM2;
    } else if (row.BP3 == 27) {
        w.light.QEmode = 0;
        w.light.incidentpower = value;
    }
}

void SetModel(const BatchParameter& row, const WorkPointTarget& w, double value) {
    const bool spectrum = row.BP2 == 310;
    ModelParameters& model = spectrum ? w.record.spectrummodel : w.record.generationmodel;
    // A model code must match the kind the row addresses. Otherwise the model already chosen
    // stays, and the parameter below goes to that one.
    const bool rightKind = spectrum ? row.BP3 >= 41 && row.BP3 <= 45 : row.BP3 >= 51 && row.BP3 <= 57;
    if (rightKind) model.modelnumber = BP_ModelNumberToModelNumber(row.BP3);
    (spectrum ? w.record.spectrumfromfile : w.record.generationfromfile) = 0;
    // The panel's control is set to the same number as the record, so the two name the same model.
    ui::SetCtrlVal(w.panel, spectrum ? w.spectrummodel : w.generationmodel, model.modelnumber);
    // A row without a parameter code only selects the model and switches from file to model. Codes
    // 201 to 205 select parameters 0 to 4.
    if (row.BP4 < 201 || row.BP4 > 205) return;
    const auto p = static_cast<std::size_t>(row.BP4 - 201);
    model.values[p] = value;
    // The value also goes into the program-wide table where the model has a place there, so both
    // hold the same parameter.
    const int k = ModelNumberToActualParametersIndex(model.modelnumber);
    if (k >= 0 && k < NUMBER_OF_MODELS) ActualModelParameters[k].values[p] = value;
}

void SetLightFile(const BatchParameter& row, const WorkPointTarget& w, double value) {
    const bool spectrum = row.BP2 == 307;
    std::string path;
    if (!ListPath(row, value, spectrum ? FILEKIND_SPECTRUM : FILEKIND_GENERATION, path)) return;
    // Reached only with a usable path. The panel's control and the record both change from model
    // to file, so a refused file leaves the earlier source selected in both.
    ui::SetCtrlVal(w.panel, spectrum ? w.spectrumsource : w.generationsource, 1);
    if (spectrum) {
        w.record.spectrumfile = path;
        w.record.spectrumfromfile = 1;
    } else {
        w.record.generationfile = path;
        w.record.generationfromfile = 1;
    }
}

int SetIllumination(const BatchParameter& row, const WorkPointTarget& w, double value) {
    switch (row.BP2) {
        case 300: ui::SetCtrlVal(w.panel, w.dark, Truncated(value)); break;
        case 301:
            // The second working point takes its side from the action panel; nothing to set there.
            if (w.initial) break;
            LightOn(w);
            ui::SetCtrlVal(w.panel, ACTIEPANEL_ILLUMINATION_SIDE, Truncated(value));
            break;
        case 302: {
            // The panel holds a percentage: a neutral density of 2 gives 100 * 10^-2 = 1 percent.
            // A strongly negative density such as -400 overflows and is refused before the light
            // is turned on.
            const double transmission = 100.0 * std::pow(10.0, -value);
            if (!std::isfinite(transmission))
                return Refuse(row, "a neutral density of " + Number(value) + " has no finite transmission");
            LightOn(w);
            ui::SetCtrlVal(w.panel, w.nd, value);
            ui::SetCtrlVal(w.panel, w.transmission, transmission);
            break;
        }
        case 303:
            // Zero and negative values have no logarithm to store and are refused before any
            // control changes.
            if (!(value > 0.0))
                return Refuse(row, "a transmission of " + Number(value) + " has no finite neutral density");
            LightOn(w);
            // The batch value is a fraction: 0.01 shows as 1 percent with a neutral density of 2.
            // Both controls are written so that they keep describing the same filter.
            ui::SetCtrlVal(w.panel, w.transmission, 100.0 * value);
            ui::SetCtrlVal(w.panel, w.nd, -std::log10(value));
            break;
        case 304: SetCutoff(row, w, value); break;
        case 305: SetQELight(row, w, value); break;
        case 306:
            LightOn(w);
            ui::SetCtrlVal(w.panel, w.attenuation, value);
            break;
        case 307:
        case 308: SetLightFile(row, w, value); break;
        case 310:
        case 311: SetModel(row, w, value); break;
        default: break;
    }
    return 0;
}

// Returns 1 for values that leave the earlier working point usable as a start: voltage, frequency
// and the series and shunt elements. Temperature, light and everything of the initial working
// point return 0, which makes the batch loop drop that start.
int SetWorkPoint(const BatchParameter& row, double value) {
    const int a = actiepanelhandle;
    // The initial working point can be addressed in two ways, by codes of its own or by the
    // ordinary temperature, voltage and illumination codes with a mark in the fourth code.
    const bool initial = row.BP1 >= kInitialTemperature ||
                         ((row.BP1 == kTemperature || row.BP1 == kVoltage || row.BP1 == kIllumination) &&
                          row.BP4 == BP4_INITIAL_WORKPOINT);
    const WorkPointTarget w = TargetOf(initial);
    switch (row.BP1) {
        case kTemperature:
        case kInitialTemperature: ui::SetCtrlVal(w.panel, w.temperature, value); return 0;
        case kVoltage:
        case kInitialVoltage: ui::SetCtrlVal(w.panel, w.voltage, value); return initial ? 0 : 1;
        case kFrequency: ui::SetCtrlVal(a, ACTIEPANEL_FREQUENCY, value); return 1;
        case kSeriesResistance:
            // The element is switched on along with its value, since a batch over a resistance
            // that is switched off would change nothing.
            ui::SetCtrlVal(a, ACTIEPANEL_RS_ON, 1);
            ui::SetCtrlVal(a, ACTIEPANEL_RS, value);
            return 1;
        case kShuntResistance:
            ui::SetCtrlVal(a, ACTIEPANEL_GSH_ON, 1);
            ui::SetCtrlVal(a, ACTIEPANEL_RSH, value);
            // The panel's handler is called directly with a commit event, as if the user had
            // entered the resistance, so that it can act on the value just written.
            Rsh_Gsh(a, ACTIEPANEL_RSH, ui::EVENT_COMMIT, nullptr, 0, 0);
            return 1;
        case kShuntConductance:
            ui::SetCtrlVal(a, ACTIEPANEL_GSH_ON, 1);
            ui::SetCtrlVal(a, ACTIEPANEL_GSH, value);
            return 1;
        case kSecondWorkpointFile: {
            std::string path;
            // A refused file number and a missing reader both return before the second working
            // point is touched.
            if (!ListPath(row, value, FILEKIND_SECOND_WORKPOINT, path)) return 0;
            if (batchSetterServices.loadSecondWorkpoint == nullptr)
                return Refuse(row, "the second working-point file \"" + path + "\" cannot be read here");
            batchSetterServices.loadSecondWorkpoint(path);
            return 0;
        }
        case kIllumination:
        case kInitialIllumination: return SetIllumination(row, w, value);
        default: return 0;
    }
}

}  // namespace

int ChangeBatchParameterValue(const BatchParameter& row, double value) {
    // Tested before any dispatch, so that the casts, list lookups and ratios in the setters can
    // count on a finite number.
    if (!std::isfinite(value)) return Refuse(row, "the value " + Number(value) + " is not a finite number");
    const int bp1 = row.BP1;
    // Layer and interface codes also serve as positions in the cell's arrays, and these range
    // tests are what keep those positions within bounds.
    if (bp1 >= 0 && bp1 <= kLastLayer) return SetLayer(row, value);
    if (bp1 >= kFirstInterface && bp1 <= kLastInterface) return SetInterface(row, value);
    switch (bp1) {
        case kLeftContact: return SetContact(row, zonnecel.leftContact, value);
        case kRightContact: return SetContact(row, zonnecel.rightContact, value);
        case kInternalRfront:
            // Reflection and transmission of the internal front add up to 1, so setting either
            // rewrites the other: a reflection of 0.1 gives a transmission of 0.9.
            Rfront = value;
            Tfront = 1.0 - Rfront;
            return 0;
        case kInternalTfront:
            Tfront = value;
            Rfront = 1.0 - Tfront;
            return 0;
        case kTunnelProcesses: return SetTunnelSwitch(row, value);
        case kTemperature:
        case kVoltage:
        case kFrequency:
        case kSeriesResistance:
        case kIllumination:
        case kShuntResistance:
        case kShuntConductance:
        case kSecondWorkpointFile:
        case kInitialTemperature:
        case kInitialVoltage:
        case kInitialIllumination: return SetWorkPoint(row, value);
        // An unknown code is passed over without a message or a refusal. The 0 still makes the
        // batch loop give up the earlier working point.
        default: return 0;
    }
}

int RefusedBatchValues() { return refusedValues; }
