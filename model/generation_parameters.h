// The illumination of one working point: settings, wavelength grid, filters, fluxes, absorption
// and generation per mesh point.
#pragma once

#include <array>
#include <vector>

#include "model/capacities.h"

struct GenerationParameters {
    int nlambda = 0;                // wavelengths of the grid
    double transmissionND = 1.0;    // transmission of the neutral density, 10^-ND
    int side = 1;                   // +1 light enters through the right contact, -1 the left
    int spectrumcutoff = 0;         // 1 the spectrum is cut to the two cut-off wavelengths
    double shortlambda = 200.0;     // nm
    double longlambda = 2000.0;     // nm
    int QEmode = 1;                 // QE probe light: 1 constant photon flux, 0 constant power
    double incidentpower = 1.0;     // QE probe power per wavelength, W/m2
    double numberofphotons = 3e22;  // QE probe photon flux per wavelength, 1/(m2 s)
    // Blocks of the current grid; empty means not computed yet.
    std::vector<double> rightFilter;                    // transmission of the right contact's filter
    std::vector<double> leftFilter;                     // transmission of the left contact's filter
    std::vector<double> lambda;                         // wavelengths, nm
    std::vector<double> watt_lambda;                    // power per wavelength, W/m2
    std::vector<double> incomingFlux_us;                // incident photon flux per wavelength, unscaled
    std::array<double, MAX_NUM_MESHPOINTS> lambda_g{};  // band-gap wavelength per mesh point, nm
    std::array<double, MAX_NUM_MESHPOINTS> G{};         // total generation per mesh point, scaled
    // Per wavelength i and mesh point k at i * (mesh points) + k, scaled.
    std::vector<double> flux;
    std::vector<double> generation;  // alfa times flux
    // Per mesh point: the absorption at every wavelength, unscaled and scaled.
    std::array<std::vector<double>, MAX_NUM_MESHPOINTS> alfa_us;
    std::array<std::vector<double>, MAX_NUM_MESHPOINTS> alfa;
    // Node positions (m) of the mesh the absorption rows above belong to; empty when they belong to
    // no mesh (never filled, or left over from an earlier calculation).
    std::vector<double> alfaMesh;
    double Jgen = 0.0;  // total generation current of G, mA/cm2
};

extern GenerationParameters generatieparameters;        // illumination of wp
extern GenerationParameters secondgeneratieparameters;  // illumination of secondwp

// Resets `gp`: its eight settings from `from` (may be `gp` itself) or, when `from` is null, from
// the defaults in DefaultParameters; every block empty, G and lambda_g zero, nlambda 0.
void InitialiseGenerationParameters(GenerationParameters* gp, const GenerationParameters* from);
// Releases every block of `gp` and resets it with the default settings.
void FreeGenerationParameters(GenerationParameters* gp);
// Gives a per-wavelength, per-node block the size `nodes` x `nlambda`. The first call for a
// wavelength grid reserves room for the largest mesh, so that a mesh refined during a sweep does not
// move the block; entries kept from the previous size are not cleared: the caller writes every one.
void SizeWavelengthBlock(std::vector<double>& block, int nodes, int nlambda);
