// The probe light of the QE sweep.
#include "characteristics/qe_probe.h"

#include <algorithm>
#include <vector>

#include "model/generation_parameters.h"

namespace {

// The entry count is limited to the real length of the grid, and a negative nlambda counts as 0,
// so loops and iterators built on it stay within the vector.
int Count(const GenerationParameters* gp) { return std::clamp(gp->nlambda, 0, static_cast<int>(gp->lambda.size())); }

// Sum of the incident fluxes of the entries of `gp` at `wavelength`.
double FluxAt(const GenerationParameters* gp, double wavelength) {
    double sum = 0.0;
    // Entries without a stored flux add nothing. Repeated wavelengths are summed, and a wavelength
    // that is absent gives 0.
    const int n = std::min(Count(gp), static_cast<int>(gp->incomingFlux_us.size()));
    for (int i = 0; i < n; ++i)
        if (gp->lambda[i] == wavelength) sum += gp->incomingFlux_us[i];
    return sum;
}

}  // namespace

void AddSpectra(const GenerationParameters* a, const GenerationParameters* b, GenerationParameters* total) {
    // The union is built apart, so both source grids are read before total is written.
    std::vector<double> wavelengths;
    wavelengths.reserve(static_cast<std::size_t>(Count(a) + Count(b)));
    wavelengths.insert(wavelengths.end(), a->lambda.begin(), a->lambda.begin() + Count(a));
    wavelengths.insert(wavelengths.end(), b->lambda.begin(), b->lambda.begin() + Count(b));
    if (wavelengths.empty()) {
        FreeGenerationParameters(total);
        return;
    }
    // Sorting puts equal wavelengths side by side, as unique requires: {400, 500} and {500, 600}
    // give {400, 500, 600}.
    std::sort(wavelengths.begin(), wavelengths.end());
    wavelengths.erase(std::unique(wavelengths.begin(), wavelengths.end()), wavelengths.end());
    const std::size_t n = wavelengths.size();
    total->lambda = std::move(wavelengths);
    // Resizing keeps old values in the entries that remain, so a caller must set them before
    // adding to them.
    total->watt_lambda.resize(n);
    total->incomingFlux_us.resize(n);
    total->nlambda = static_cast<int>(n);
}

void AddPower(GenerationParameters* gp, double wavelength, double power) {
    const int n = std::min(Count(gp), static_cast<int>(gp->watt_lambda.size()));
    for (int i = 0; i < n; ++i)
        if (gp->lambda[i] == wavelength) {
            // Only the first match is changed, so a later call with the negative power takes it
            // from the same entry.
            gp->watt_lambda[i] += power;
            return;
        }
}

void AddIncomingFluxes(const GenerationParameters* a, const GenerationParameters* b, GenerationParameters* total) {
    const int n = Count(total);
    total->incomingFlux_us.resize(static_cast<std::size_t>(n));
    // Each flux is overwritten, not accumulated, so repeated calls are harmless: 3 in a and 2 in b
    // at one wavelength give 5 every time.
    for (int i = 0; i < n; ++i) total->incomingFlux_us[i] = FluxAt(a, total->lambda[i]) + FluxAt(b, total->lambda[i]);
}
