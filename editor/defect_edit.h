// The rules of the defect editors that need no panel: which panel shows a defect, the level kinds
// a defect type implies, the checks of a multi-level defect, peak and total densities, the
// correlation energy of two levels, and the storing of an edited defect into its layer or
// interface. The panels read their controls into these; scripts and tests use them directly.
#pragma once

#include <array>
#include <string>

#include "model/capacities.h"
#include "model/defect.h"
#include "model/interface.h"
#include "model/layer.h"

using DefectLevels = std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>;

// The mode of the bulk-defect panel on screen (DEFPANEL_*).
extern int paneltype;

// The four level rows of the multi-level panel, in this order: the charge-transition ring, the
// energy numeric, the level text and the insert-level button of the row.
inline constexpr int LEVELPROP_KIND = 0;
inline constexpr int LEVELPROP_ENERGY = 1;
inline constexpr int LEVELPROP_TEXT = 2;
inline constexpr int LEVELPROP_INSERT = 3;
extern const int groupLevelProps[MAX_NUM_LEVELS][4];
// The row (0 to 3) and role (LEVELPROP_*) of a control of the level rows; false for another control.
bool FindLevelControl(int control, int& row, int& role);

// The panel mode of a defect type shown at a level: one-level types (and unknown types) give
// DEFPANEL_SINGLE; multi-level types give DEFPANEL_MULTIWHOLE for a negative level, else
// DEFPANEL_MULTILEVEL.
int givePaneltype(int type, int level);

// 1 when the energy reference counts upwards, 0 for the references counted down from the
// conduction band (below EC, below lowest EC).
int bepaalAboveBelow(int reference);

// Sets the level kinds and level counts of the four records that a defect type implies; the
// custom type and unknown types change nothing.
void DetermineLevelAards(DefectLevels& levels, int type);

// The verdict of a check: ok, or the first level (from 1) that breaks the rule and the message.
struct LevelVerdict {
    bool ok = true;
    int level = 0;
    std::string message;
};

// The charge-state rules of the first `count` level kinds (level 1 the most positive transition,
// each next level one step more negative; all neutral or none neutral).
LevelVerdict CheckChargeStates(const int* kinds, int count);
// The order of the level energies for the energy reference (counted upwards: level 1 the lowest;
// counted downwards: level 1 the highest); equal energies pass. `referenceText` is the ring's text.
LevelVerdict CheckEnergyOrder(const double* energies, int count, int reference, const std::string& referenceText);

// The defect type that a custom defect of one level of this kind becomes: acceptor for "0/-",
// donor for "+/0", neutral for "neutral", else it stays custom.
int OneLevelDefectType(int kind);
// The warning that tells the user of that change.
std::string OneLevelTypeMessage(int type);

// Peak-to-total ratio of a distribution kind of characteristic energy Ekar (1/eV).
double PeakToTotalRatio(int kind, double Ekar);
// False when a distributed kind (not "single") has an Ekar that is not a positive finite number.
bool CharacteristicEnergyUsable(int kind, double Ekar);
inline constexpr const char* EKAR_REFUSED_MESSAGE = "Characteristic energy must be positive";
double PeakFromTotal(int kind, double Ekar, double total);
double TotalFromPeak(int kind, double Ekar, double peak);

// The correlation energy of two levels. With the switch off U follows from E1 and E2; with it on
// a changed E2 moves E1, any other change moves E2. `changed` is 1 for E1, 2 for E2, else 0.
// Energies counted downwards (reference 2 or 4) run the other way.
struct CorrelatedEnergies {
    double E1 = 0.0;
    double E2 = 0.0;
    double U = 0.0;
};
CorrelatedEnergies CorrelationRule(int useEcor, int changed, int reference, double E1, double E2, double U);

// Stores the four edited levels as defect `slot` of `layer`: end values of the density profile,
// peak-to-total ratios, the records and their older density fields; a slot equal to the defect
// count adds the defect. Refused with a message through VELDOErrorMessage, nothing stored, for a
// slot that is not in use or the next free one, and for a distributed kind without a positive Ekar.
// 1 stored, 0 refused.
int AcceptBulkDefect(LayerParameters& layer, int slot, DefectLevels& levels);
// The same for interface defect `slot` of `interface`.
int AcceptInterfaceDefect(InterfaceParameters& interface, int slot, const InterfaceRecombinationParameters& record);
