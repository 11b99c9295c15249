// Photon fluxes: the flux that enters the cell at every wavelength of the grid, and the flux of
// every wavelength at every mesh node. The light enters through one contact, is attenuated by the
// band absorption of the layers (and, with optical capture on, by the defect levels), is reflected
// at the far contact, and what returns to the entry contact is reflected again, summed as a
// geometric series (incoherent light).
#pragma once

struct CalculationVariables;
struct GenerationParameters;

// Photons per second per watt per nm: a power P (W/m2) at a wavelength l (nm) carries P l c photons
// per m2 and s.
inline constexpr double PHOTON_CONVERSION = 5.035e15;

// Modes of the incident light.
enum IncomingLightMode {
    INCOMING_WORKING_POINT = 0,  // with the neutral density and the cut-off window
    INCOMING_QE_PROBE = 1,       // neither neutral density nor window
};

// incomingFlux_us[i] = T_entry[i] lambda[i] watt_lambda[i] c_ph F w(i): T_entry the entry filter,
// F the neutral-density transmission (mode 0), 1 (mode 1) or 0 (any other mode), w the share of
// the band of wavelength i inside the cut-off window (mode 0 with the window on; else 1).
void CalculateIncomingFluxes(CalculationVariables* cv, GenerationParameters* gp, double c_ph, int mode);

// The scaled flux of every wavelength at every node into gp->flux (wavelength-major); with
// generation mode 1 every node flux is 0. Returns the number of wavelengths done.
int CalculateFluxes(CalculationVariables* cv, GenerationParameters* gp, int generationMode);

// Block `a` (one wavelength) of gp->flux; gp->flux must hold N x nlambda entries.
void CalculateFluxesEverywhere(CalculationVariables* cv, GenerationParameters* gp, int a, int generationMode);

// The generation G of every node under the light of gp, to the bit what CalculateFluxes followed by
// CalculateGeneration gives, formed one wavelength at a time: the flux and generation blocks stay
// empty until a step asks for them. A record whose flux block is filled, or a calculation with
// optical capture by defect levels (whose loop reads the block), gets both blocks as from those two.
void CalculateGenerationOfLight(CalculationVariables* cv, GenerationParameters* gp, int generationMode);

// Nodes whose G the last CalculateGenerationOfLight took from the call before it instead of forming
// it again (the same light on a mesh that kept those nodes and their whole path to the entry
// contact, without reflection at the far contact); 0 when it formed every G.
int GenerationNodesKeptLastCall();

// Fluxes (one wavelength at one node) that the last CalculateGenerationOfLight took from the call
// before it beyond the kept nodes: a node where a node of that call's mesh lay, in the same layer,
// whose optical depth from the entry contact came out with the same bits; 0 when it formed every flux.
long GenerationFluxesTakenLastCall();

// Fluxes that the last CalculateGenerationOfLight formed anew under the light alone (see
// GenerationNodesKeptLastCall): those of the nodes the last mesh did not have and those whose optical
// depth changed; 0 when it took every flux, and after a call that went another way.
long GenerationFluxesFormedLastCall();
