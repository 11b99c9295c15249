// The three coupled energies of a contact (work function, barrier of the majority carriers and
// band bending) from the Fermi level in the neutral bulk of the adjacent layer, and the
// charge-neutrality search of that Fermi level with the charge held in the bulk defects.
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/energy_distribution.h"
#include "model/energy_grid.h"

struct ContactParameters;
struct ConvergenceParameters;
struct LayerParameters;

// Controls of the contact panel that hold the three energies. A caller names the one it gives;
// any other value means the work function.
inline constexpr int CONTACTPANEL_WORKFUNCTION = 4;
inline constexpr int CONTACTPANEL_BARRIER = 5;
inline constexpr int CONTACTPANEL_BANDBENDING = 6;

// The first level of one bulk defect as the neutrality search sees it: energies in eV above Ev.
struct NeutralBulkDefect {
    int type = 0;  // defect type (0 neutral, 1 acceptor, 2 donor, ...)
    double sigma_n = 0.0;
    double sigma_p = 0.0;
    double N = 0.0;  // density (peak density per eV for a distribution)
    EnergyDistribution distribution;
    EnergyAxis grid;
    int npoints = 1;  // points of the grid in use
};

// The neutral bulk of a layer at one side: densities in any one unit, energies in eV.
struct NeutralBulkRecord {
    double Nc = 0.0;
    double Nv = 0.0;
    double Nd = 0.0;
    double Na = 0.0;
    double Eg = 0.0;
    double kT = 0.0;
    int ndefects = 0;
    std::array<NeutralBulkDefect, MAX_NUM_DEFECTS> defect{};
};

// The equilibrium Fermi level EF (above Ev) at which the bulk is neutral, counting the charge of
// the defects: `type` -1 n, +1 p, 0 neither (EF at the intrinsic level); `netDoping` |Nd - Na + Q|;
// `deltaN` = Eg - EF, `deltaP` = EF.
void CalculateNeutralBulkEquilibriumFermiLevel(const NeutralBulkRecord& record, int& type, double& netDoping,
                                               double& deltaN, double& deltaP);
// Charge density (positive for positive charge) of all defects of the record at Fermi level EF.
double NChargedInDefects(double EF, double n, double p, double Ei, double ni, const NeutralBulkRecord& record);
double NChargedInOneDefect(double EF, double n, double p, double kT, double Ei, double ni,
                           const NeutralBulkDefect& defect);
// The charge of density N at energy E: -N f for an acceptor, N (1 - f) for a donor, 0 otherwise.
double NChargedInOneDefectOneSubLevel(double EF, double n, double p, double kT, double E, double N, double Ei,
                                      double ni, const NeutralBulkDefect& defect);

// The contact's work function, barrier, band bending and majority type from the adjacent layer's
// end values at the contact side (side -1 left, +1 right; anything else does nothing) at
// temperature T (K). In flat band all three follow; otherwise the energy named by `control` is
// kept and the other two follow. A layer of neither type leaves the contact as it was. The defect
// charge counts when `settings.flatbandwithdefectcharge` is 1.
void ContactEnergiesAtTemperature(int side, ContactParameters& contact, const LayerParameters& layer, int control,
                                  double T, const ConvergenceParameters& settings);

// The same at the temperature of the action panel, with the numerical settings of the input set.
void CheckContactsWithActualLayerParameters(int side, ContactParameters* contact, LayerParameters* layer, int control);
// Recomputes, in the active cell, the work function of each contact that has flat band and
// `recalculate` on, after the end values of its adjacent layer are brought up to date.
void Recalculate_Workfunctions();
