/*
 * Holds the decisions behind the defect editors and the final step that writes an edited defect
 * into its layer or interface. The two checks stop at the first breach and return a verdict
 * without changing their input, so the caller decides what to do with it. The accept functions
 * make their refusals before the first write and raise the defect count last, which keeps the used
 * slots contiguous from 0.
 */
#include "editor/defect_edit.h"

#include <cmath>

#include "model/directories.h"
#include "model/energy_distribution.h"
#include "model/error_log.h"
#include "model/ids_multileveldefpanel.h"
#include "model/profile.h"
#include "ui/format.h"

// givePaneltype only works out a mode; it does not write this variable.
int paneltype = DEFPANEL_SINGLE;

// The columns must keep the order of the LEVELPROP_* constants, because FindLevelControl returns
// the column number as the role.
const int groupLevelProps[MAX_NUM_LEVELS][4] = {{MULTILEVELDEFPANEL_LEVEL_1_KIND, MULTILEVELDEFPANEL_LEVEL_1_ET,
                                                 MULTILEVELDEFPANEL_LEVEL_1_TEXT, MULTILEVELDEFPANEL_LEVEL_1_INSERT},
                                                {MULTILEVELDEFPANEL_LEVEL_2_KIND, MULTILEVELDEFPANEL_LEVEL_2_ET,
                                                 MULTILEVELDEFPANEL_LEVEL_2_TEXT, MULTILEVELDEFPANEL_LEVEL_2_INSERT},
                                                {MULTILEVELDEFPANEL_LEVEL_3_KIND, MULTILEVELDEFPANEL_LEVEL_3_ET,
                                                 MULTILEVELDEFPANEL_LEVEL_3_TEXT, MULTILEVELDEFPANEL_LEVEL_3_INSERT},
                                                {MULTILEVELDEFPANEL_LEVEL_4_KIND, MULTILEVELDEFPANEL_LEVEL_4_ET,
                                                 MULTILEVELDEFPANEL_LEVEL_4_TEXT, MULTILEVELDEFPANEL_LEVEL_4_INSERT}};

// On a miss, row and role keep the values the caller gave them.
bool FindLevelControl(int control, int& row, int& role) {
    for (int r = 0; r < MAX_NUM_LEVELS; ++r)
        for (int k = 0; k < 4; ++k)
            if (groupLevelProps[r][k] == control) {
                row = r;
                role = k;
                return true;
            }
    return false;
}

// The range test relies on the multi-level types being numbered without a gap from double acceptor
// to custom.
int givePaneltype(int type, int level) {
    if (type < DEFTYPE_DOUBLEACCEPTOR || type > DEFTYPE_CUSTOMMULTILEVEL) return DEFPANEL_SINGLE;
    return level < 0 ? DEFPANEL_MULTIWHOLE : DEFPANEL_MULTILEVEL;
}

int bepaalAboveBelow(int reference) { return reference == EREF_BELOW_EC || reference == EREF_BELOW_LOWEST_EC ? 0 : 1; }

// A negative kind in the table means the type prescribes none, so the record keeps its own. Only
// the first two records can get a kind, but all four get the level count.
void DetermineLevelAards(DefectLevels& levels, int type) {
    if (type < 0 || type >= DEFTYPE_CUSTOMMULTILEVEL) return;
    const DefectTypeLevels fixed = LevelsOfDefectType(type);
    if (fixed.kindLevel0 >= 0) levels[0].aard = fixed.kindLevel0;
    if (fixed.kindLevel1 >= 0) levels[1].aard = fixed.kindLevel1;
    for (auto& level : levels) level.numberoflevels = fixed.numberoflevels;
}

// A count of zero or less passes before kinds is read, and a single level passes whatever its
// kind.
LevelVerdict CheckChargeStates(const int* kinds, int count) {
    LevelVerdict v;
    if (count <= 0) return v;
    if (kinds[0] == DEFLEVTYPE_NEUTRAL) {
        for (int k = 1; k < count; ++k)
            if (kinds[k] != DEFLEVTYPE_NEUTRAL) {
                v.ok = false;
                v.level = k + 1;
                v.message = "If one of the levels has a neutral charge type, all the others should be neutral as well.";
                return v;
            }
        return v;
    }
    // Here k is both the index of the later level of a pair and the number, from 1, of the earlier
    // one. At k = 2 the pair is levels 2 and 3, and the verdict marks level 2.
    for (int k = 1; k < count; ++k) {
        const int kind = kinds[k - 1];
        // No transition is more negative than this one, so no successor can be right. Testing it
        // first gives the user a message that does not ask for a kind below it.
        if (kind == DEFLEVTYPE_2MIN_3MIN) {
            v.ok = false;
            v.level = k;
            v.message = ui::Format(
                "%s<The most negative charge state available in %s is %s.\nHence the chargestate of level %i should "
                "be more positive.",
                VELDO_PRODUCT_TEXT, deflevTypeStrings[DEFLEVTYPE_2MIN_3MIN], k);
            return v;
        }
        // The kind constants fall by one for each step towards negative charge.
        if (kinds[k] != kind - 1) {
            v.ok = false;
            v.level = k;
            // A kind outside the table is shown as "?" instead of indexing past the strings.
            const char* word = kind >= 0 && kind < NDEFLEVTYPE ? deflevTypeStrings[kind] : "?";
            const char* next = kind - 1 >= 0 && kind - 1 < NDEFLEVTYPE ? deflevTypeStrings[kind - 1] : "?";
            v.message = ui::Format(
                "%s<The charge states of the different levels should be assigned in an increasing way.\nThe most "
                "positive condition for level 1, the most negative for level %i\nIf the charge condition of level %i "
                "equals %s, the one of level %i should be %s.",
                count, k, word, k + 1, next);
            return v;
        }
    }
    return v;
}

LevelVerdict CheckEnergyOrder(const double* energies, int count, int reference, const std::string& referenceText) {
    LevelVerdict v;
    const int up = bepaalAboveBelow(reference);
    // Here k is the number of the later level, so its energy is at k - 1. Counted upwards, 0.3,
    // 0.5, 0.4 fails at k = 3, since 0.4 is below 0.5.
    for (int k = 2; k <= count; ++k) {
        const double ek = energies[k - 1];
        const double before = energies[k - 2];
        if (up == 1 && ek < before) {
            v.ok = false;
            v.level = k;
            v.message = ui::Format(
                "%s<Energylevels should be defined in descending order\nwhen the energyreference is set as \"%s\".\n"
                "(Level 1 having the lowest energy and Level %i the highest)\nSo the energy of Level %i can't be "
                "smaller than the energy of Level %i\nDo you still want to proceed?",
                referenceText, count, k, k - 1);
            return v;
        }
        // The message names the levels in the reverse order of the branch above, because here the
        // earlier level is the smaller one.
        if (up == 0 && before < ek) {
            v.ok = false;
            v.level = k;
            v.message = ui::Format(
                "%s<Energylevels should be defined in ascending order\nwhen the energyreference is set as \"%s\".\n"
                "(Level 1 having the highest energy and Level %i the lowest)\nSo the energy of Level %i can't be "
                "smaller than the energy of Level %i\nDo you still want to proceed?",
                referenceText, count, k - 1, k);
            return v;
        }
    }
    return v;
}

int OneLevelDefectType(int kind) {
    switch (kind) {
        case DEFLEVTYPE_0_MIN: return DEFTYPE_ACCEPTOR;
        case DEFLEVTYPE_PLUS_0: return DEFTYPE_DONOR;
        case DEFLEVTYPE_NEUTRAL: return DEFTYPE_NEUTRAL;
        default: return DEFTYPE_CUSTOMMULTILEVEL;
    }
}

std::string OneLevelTypeMessage(int type) {
    const char* word = type >= 0 && type < NDEFECTTYPE ? defectTypeStrings[type] : "?";
    return ui::Format("%s<As you defined only one level, the defect type will be changed to %s.", word);
}

// Runs the model's own calculation on a scratch distribution, so panels show the same ratio that
// the accept functions store.
double PeakToTotalRatio(int kind, double Ekar) {
    EnergyDistribution e;
    e.type = kind;
    e.Ekar = Ekar;
    e.peaktototal = 1.0;
    DeterminePeakToTotal(&e);
    return e.peaktototal;
}

// A single level ignores Ekar. The finite test is needed because infinity would pass the
// comparison with zero.
bool CharacteristicEnergyUsable(int kind, double Ekar) {
    return kind == ENERGYDISTR_SINGLE || (std::isfinite(Ekar) && Ekar > 0.0);
}

double PeakFromTotal(int kind, double Ekar, double total) { return total * PeakToTotalRatio(kind, Ekar); }

// Divides by the ratio, so Ekar should first pass CharacteristicEnergyUsable. With a ratio of 4, a
// peak of 8e15 gives a total of 2e15.
double TotalFromPeak(int kind, double Ekar, double peak) { return peak / PeakToTotalRatio(kind, Ekar); }

// Counted upwards with U = 0.3 held, changing E2 to 0.8 moves E1 to 0.5; counted downwards, E1
// becomes 1.1. With the switch off, the U passed in is ignored and replaced.
CorrelatedEnergies CorrelationRule(int useEcor, int changed, int reference, double E1, double E2, double U) {
    const bool down = reference == EREF_BELOW_EC || reference == EREF_BELOW_LOWEST_EC;
    CorrelatedEnergies r{E1, E2, U};
    if (useEcor != 1)
        r.U = down ? E1 - E2 : E2 - E1;
    else if (changed == 2)
        r.E1 = down ? E2 + U : E2 - U;
    else
        r.E2 = down ? E1 - U : E1 + U;
    return r;
}

namespace {

// True means refused, with the message already reported, so the caller only has to return 0.
bool RefuseEkar(int kind, double Ekar, const std::string& title) {
    if (CharacteristicEnergyUsable(kind, Ekar)) return false;
    VELDOErrorMessage(title, EKAR_REFUSED_MESSAGE);
    return true;
}

}  // namespace

// The caller's levels are updated too: they receive the layer and slot numbers, the recalculated
// end values and the peak ratios.
int AcceptBulkDefect(LayerParameters& layer, int slot, DefectLevels& levels) {
    const std::string title = "Defect not stored";
    // With two defects in the layer, slots 0 and 1 replace, slot 2 appends and slot 3 is refused
    // because it would leave a gap. The message counts from 1.
    if (slot < 0 || slot >= MAX_NUM_DEFECTS || slot > layer.srhteller) {
        VELDOErrorMessage(title, ui::Format("%s<Defect %i cannot be stored in %s: it has %i defects.", slot + 1,
                                            layer.name, layer.srhteller));
        return 0;
    }
    const EnergyDistribution& e = levels[0].energydistribution;
    if (RefuseEkar(e.type, e.Ekar, title)) return 0;
    // All four records are written, whatever the number of levels in use, so nothing of a defect
    // previously in the slot remains.
    for (int k = 0; k < MAX_NUM_LEVELS; ++k) {
        BulkRecombinationParameters& level = levels[static_cast<std::size_t>(k)];
        level.layernumber = layer.layernumber;
        level.defectnumber = slot;
        // The end values and the ratio must be ready before the copy below, or the layer would
        // receive the old ones.
        RecalculateLeftRightNtValue(level.Nt, layer);
        DeterminePeakToTotal(&level.energydistribution);
        BulkRecombinationParameters& stored = layer.srh[static_cast<std::size_t>(slot)][static_cast<std::size_t>(k)];
        CopyBulkRecombinationParameters(&stored, &level);
        // Works on the stored record, so it has to follow the copy.
        CopyNtProfile_to_VELDO27Data(stored);
    }
    if (slot == layer.srhteller) ++layer.srhteller;
    return 1;
}

// The caller's record stays unchanged: it is copied first, and the numbers and the ratio are then
// set on the copy.
int AcceptInterfaceDefect(InterfaceParameters& interface, int slot, const InterfaceRecombinationParameters& record) {
    const std::string title = "Interface defect not stored";
    if (slot < 0 || slot >= MAX_NUM_IFDEFECTS || slot > interface.numberofIFdefects) {
        VELDOErrorMessage(title, ui::Format("%s<Interface defect %i cannot be stored in %s: it has %i defects.",
                                            slot + 1, interface.interfacename, interface.numberofIFdefects));
        return 0;
    }
    if (RefuseEkar(record.energydistribution.type, record.energydistribution.Ekar, title)) return 0;
    InterfaceRecombinationParameters& stored = interface.IFdefect[static_cast<std::size_t>(slot)];
    stored = record;
    // Overwrites the numbers that came with the record, so one taken from another interface or
    // slot gets its new place.
    stored.interfacenumber = interface.interfacenumber;
    stored.defectnumber = slot;
    DeterminePeakToTotal(&stored.energydistribution);
    if (slot == interface.numberofIFdefects) ++interface.numberofIFdefects;
    return 1;
}
