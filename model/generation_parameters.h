// The illumination of one working point: settings, wavelength grid, filters, fluxes, absorption
// and generation per mesh point.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/capacities.h"

// The absorption of one node at every wavelength of the grid. Nodes of equal composition hold one
// row between them: a copy shares the storage, and a change made through one node (any non-const
// access) first gives that node a row of its own, so each node reads as if it held its own row.
class AbsorptionRow {
public:
    AbsorptionRow() = default;
    AbsorptionRow(std::initializer_list<double> values) : row_(std::make_shared<std::vector<double>>(values)) {}
    AbsorptionRow(const std::vector<double>& values) : row_(std::make_shared<std::vector<double>>(values)) {}
    AbsorptionRow& operator=(std::initializer_list<double> values) {
        row_ = std::make_shared<std::vector<double>>(values);
        return *this;
    }
    AbsorptionRow& operator=(const std::vector<double>& values) {
        row_ = std::make_shared<std::vector<double>>(values);
        return *this;
    }
    // A row of its own for this node: `n` entries of `value`, or the entries of [first, last).
    void assign(std::size_t n, double value) { row_ = std::make_shared<std::vector<double>>(n, value); }
    template <class It>
    void assign(It first, It last) {
        row_ = std::make_shared<std::vector<double>>(first, last);
    }
    // A new row of `n` entries held by this node alone.
    static AbsorptionRow OfSize(std::size_t n) {
        AbsorptionRow r;
        r.row_ = std::make_shared<std::vector<double>>(n);
        return r;
    }

    std::size_t size() const { return row_ ? row_->size() : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return row_ ? row_->capacity() : 0; }
    const double& operator[](std::size_t i) const { return (*row_)[i]; }
    double& operator[](std::size_t i) { return Own()[i]; }
    const double* data() const { return row_ ? row_->data() : nullptr; }
    double* data() { return row_ ? Own().data() : nullptr; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + size(); }
    double* begin() { return data(); }
    double* end() { return data() + size(); }
    // Lets go of the row.
    void clear() { row_.reset(); }
    // True when both hold the very same row (or none).
    bool SameRowAs(const AbsorptionRow& other) const { return row_ == other.row_; }
    // True when no other node or record holds this row.
    bool sole() const { return row_ && row_.use_count() == 1; }
    // The storage itself, for its only holder to write in place (see sole()).
    std::vector<double>& storage() { return *row_; }

private:
    std::vector<double>& Own() {
        if (row_.use_count() > 1) row_ = std::make_shared<std::vector<double>>(*row_);
        return *row_;
    }
    std::shared_ptr<std::vector<double>> row_;
};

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
    // Per wavelength i and mesh point k at i * (mesh points) + k, scaled. Filled only when a step
    // asks for them (CalculateFluxes, CalculateGeneration); the generation G of the light alone is
    // formed without them.
    std::vector<double> flux;
    std::vector<double> generation;  // alfa times flux
    // Per mesh point: the absorption at every wavelength, unscaled and scaled; nodes of equal
    // composition share their rows.
    std::array<AbsorptionRow, MAX_NUM_MESHPOINTS> alfa_us;
    std::array<AbsorptionRow, MAX_NUM_MESHPOINTS> alfa;
    // The distinct rows of the last absorption computation, kept so that the next one (another
    // calculation, a refined mesh) writes into them rather than allocating anew.
    std::vector<AbsorptionRow> alfaRows_us;
    std::vector<AbsorptionRow> alfaRows;
    // The layer and the composition each of those rows was computed for.
    std::vector<std::pair<int, double>> alfaRowOrigins;
    // Node positions (m) of the mesh the absorption rows above belong to; empty when they belong to
    // no mesh (never filled, or left over from an earlier calculation).
    std::vector<double> alfaMesh;
    // The G(x) profile last read from a generation file for this record: positions (m) and
    // generation (1/(m3 s), the attenuation applied), with the file and the attenuation it was read
    // with; empty when none is kept.
    std::vector<double> fileProfileX;
    std::vector<double> fileProfileG;
    std::string fileProfilePath;
    double fileProfileAttenuation = 0.0;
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
