// The calculation set: the problem in the units of the normalised equations, the only form of
// the problem the solver reads, and the scale factors that lead back to physical units.
//
// Scaled units: potentials in kT/q; lengths in the total thickness of the layers (`length`);
// densities in a density chosen per layer (`density`[i]); diffusion constants in the largest
// diffusion constant of the cell (`diffusion`); velocities in `diffusion` / `length`; cross
// sections in 1 / (`length` x `density`[i]). Energies stay in eV and are divided by `kT` where
// needed.
#pragma once

#include <array>

#include "model/capacities.h"
#include "model/defaults.h"
#include "model/defect.h"
#include "model/energy_grid.h"
#include "model/interface.h"
#include "model/layer_absorption.h"
#include "model/metastable.h"
#include "model/profile.h"

struct InputParameters;
struct WorkPoint;

// The units of the solver. One global, `schaal`, shared by the whole program.
struct ScaleFactors {
    double length = 0.0;     // m: sum of the layer thicknesses
    double time = 0.0;       // s: length^2 / diffusion
    double diffusion = 0.0;  // m^2/s: largest diffusion constant of both carriers over all layer edges
    double velocity = 0.0;   // m/s: diffusion / length
    std::array<double, MAX_NUM_LAYERS> sigma{};    // m^2: cross-section unit of each layer
    std::array<double, MAX_NUM_LAYERS> density{};  // m^-3: density unit of each layer
    std::array<double, MAX_NUM_LAYERS> poisson{};  // squared ratio of the Debye length at the layer's
                                                   // density unit to the length unit
};

extern ScaleFactors schaal;

struct CalculationParameters {
    template <typename T>
    using PerLayer = std::array<T, MAX_NUM_LAYERS>;
    template <typename T>
    using PerNode = std::array<T, MAX_NUM_MESHPOINTS>;
    template <typename T>
    using PerLevel = std::array<std::array<std::array<T, MAX_NUM_LEVELS>, MAX_NUM_DEFECTS>, MAX_NUM_LAYERS>;
    template <typename T>
    using PerInterfaceDefect = std::array<std::array<T, MAX_NUM_IFDEFECTS>, MAX_NUM_INTERFACES>;

    double kT = 0.0;   // thermal energy, eV: 0.0259 x T / 300
    double kTq = 0.0;  // thermal voltage, V: the same value
    int numberoflayers = 0;
    int defectdiscretisations = 0;  // energy points of a distributed level, 1 to 100
    double widthtail = 0.0;         // extent of a band-tail grid, characteristic energies
    double widthgauss = 0.0;        // extent of a Gaussian grid, characteristic energies
    double Fi_m_right = 0.0;        // work function of the right contact, eV
    double Fi_m_left = 0.0;         // work function of the left contact, eV
    PerLayer<double> d_scaled{};    // layer thickness / length
    PerLayer<double> deltaEc{};     // interface i: chi left of layer i+1 - chi right of layer i, eV
    PerLayer<double> deltaEv{};     // interface i: (chi+Eg) right of layer i - (chi+Eg) left of layer i+1
    PerLayer<int> insulator{};
    PerLayer<double> LD_left{};  // Debye length at the layer's left side / length
    PerLayer<double> LD_right{};
    PerLayer<int> dopingTypeLeft{};   // +1 Na > Nd, -1 Nd > Na, 0 equal; [0] the left contact's type
    PerLayer<int> dopingTypeRight{};  // the same at the right side; [n-1] the right contact's type
    // Copies of the layers' profiles: SI units, unscaled, thickness in micrometres.
    PerLayer<Profile> CompositionProfile;
    PerLayer<Profile> EgProfile;
    PerLayer<Profile> ChiProfile;
    PerLayer<Profile> EpsProfile;
    PerLayer<Profile> NCProfile;
    PerLayer<Profile> NVProfile;
    PerLayer<Profile> vthnProfile;
    PerLayer<Profile> vthpProfile;
    PerLayer<Profile> munProfile;
    PerLayer<Profile> mupProfile;
    PerLayer<Profile> MassnProfile;
    PerLayer<Profile> MasspProfile;
    PerLayer<Profile> RadrecProfile;
    PerLayer<Profile> AugnProfile;
    PerLayer<Profile> AugpProfile;
    PerLayer<Profile> NDProfile;
    PerLayer<Profile> NAProfile;
    PerLayer<LayerAbsorption> absorption;
    // Material properties per mesh node (filled by the evaluation of the profiles on the mesh).
    PerNode<double> Eg_x{};
    PerNode<double> Chi_x{};
    PerNode<double> Eps_x{};
    PerNode<double> Dn_x{};
    PerNode<double> Dp_x{};
    PerNode<double> NC_x{};
    PerNode<double> NV_x{};
    PerNode<double> vthn_x{};
    PerNode<double> vthp_x{};
    PerNode<double> Radrec_x{};
    PerNode<double> Augn_x{};
    PerNode<double> Augp_x{};
    PerNode<double> Massn_x{};
    PerNode<double> Massp_x{};
    PerNode<double> NA_x{};
    PerNode<double> ND_x{};
    PerNode<double> Ndop_x{};
    PerNode<double> n0_x{};
    PerNode<double> p0_x{};
    PerNode<double> Ecshift_x{};
    PerNode<double> Evshift_x{};
    // Scaled copies of the defects.
    PerLevel<BulkRecombinationParameters> srh;
    std::array<std::array<MetaStableDefectParameters, MAX_NUM_METATRANSITIONS>, MAX_NUM_LAYERS> metadefect;
    PerLevel<EnergyAxis> energyaxis;
    PerInterfaceDefect<EnergyAxis> IFenergyaxis;
    PerLayer<int> srhteller{};
    PerInterfaceDefect<InterfaceRecombinationParameters> IFdefect;
    std::array<int, MAX_NUM_INTERFACES> numberofIFdefects{};
    PerLayer<double> vthermionic_n{};  // thermionic emission velocity across interface i / velocity
    PerLayer<double> vthermionic_p{};
    double Sn_left = 0.0;  // surface recombination velocities of the contacts / velocity
    double Sp_left = 0.0;
    double Sn_right = 0.0;
    double Sp_right = 0.0;
    ConvergenceParameters convParas{};
};

extern CalculationParameters parameterset3;

// Start-up: empties the optical-capture records of every level of `calc`, then builds it from
// `input` at the temperature of `wp` without a wavelength grid.
void InitialiseCalculationParameters(CalculationParameters* calc, InputParameters* input, WorkPoint* wp);
// A calculation set has nothing to release between builds.
void FreeCalculationParameters(CalculationParameters* calc);

// Builds `calc` and `schaal` from `input` at temperature `T` (K); the optical-capture tables are
// resampled on the wavelength grid `lambda` (nm, `nlambda` entries; may be absent with 0).
// `input` is not changed. Returns 0, or -1 when the input cannot be scaled (a temperature,
// thickness, permittivity, mobility or density of states that is not positive, a count beyond a
// capacity, a distributed level without width, a layer without a representable density unit):
// the reason is reported through `VELDOErrorMessage` and neither `calc` nor `schaal` is changed.
int parameterset1_to_3(const InputParameters* input, CalculationParameters* calc, double T, const double* lambda,
                       int nlambda);

// exp(x) for x < 0, else 1: the Boltzmann factor of a band step against the carrier.
double ThermionicFunction(double x);

// The intrinsic density sqrt(Nc Nv) exp(-Eg / 2kT) (m^-3), formed so that it stays finite and,
// where it is representable, above 0 for wide gaps at low temperature. Nc and Nv are the
// densities of states at the temperature, kT in eV.
double IntrinsicDensity(double Eg, double Nc, double Nv, double kT);

// The thermal voltage 0.0259 V x T / 300 K: stored results and files rely on this value.
constexpr double ThermalVoltage(double T) { return 0.0259 * (T / 300.0); }
