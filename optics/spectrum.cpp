/*
 * Produces the light spectrum of a working point as rising wavelengths with the power of the band
 * around each, together with the total, cut-off and incident powers. bepaal_spectrum takes points
 * from the dark setting, a file or the model, sorts and merges them, and adds the cut-off
 * wavelengths to the grid if a cut-off is set. The arrays hold band powers, not densities, so a
 * change of grid has to go through densities and back, which SpectrumInterpolation does. The
 * cut-off and the filter ND affect only the stored powers, not the returned arrays.
 */
#include "optics/spectrum.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/error_log.h"
#include "model/interpolation.h"
#include "model/workpoint.h"
#include "optics/model_curves.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Sorts the first n points by rising wavelength, each power moving with its wavelength. Stable,
// so the result does not depend on the sorting routine.
void SortByWavelength(std::vector<double>& wavelengths, std::vector<double>& powers, int n) {
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return wavelengths[static_cast<std::size_t>(a)] < wavelengths[static_cast<std::size_t>(b)];
    });
    std::vector<double> w(static_cast<std::size_t>(n)), p(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < order.size(); ++i) {
        w[i] = wavelengths[static_cast<std::size_t>(order[i])];
        p[i] = powers[static_cast<std::size_t>(order[i])];
    }
    // Only the first n entries are written back. SpectrumInterpolation relies on this, as it reads
    // the wavelengths to insert from the places after n once the sort is done.
    std::copy(w.begin(), w.end(), wavelengths.begin());
    std::copy(p.begin(), p.end(), powers.begin());
}

// Sorts the n points and joins points of equal wavelength into one carrying their summed power.
// Returns the number of points left.
int SortAndMerge(std::vector<double>& wavelengths, std::vector<double>& powers, int n) {
    SortByWavelength(wavelengths, powers, n);
    // m is the next place to write and never passes i, so the merge can work in place. Wavelengths
    // 500, 500, 510 with powers 1, 2, 3 become 500, 510 with powers 3, 3, and 2 is returned.
    // Without the merge, two equal points at an end would have a band of width 0, by which
    // SpectrumInterpolation would divide.
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const auto si = static_cast<std::size_t>(i);
        if (m > 0 && wavelengths[si] == wavelengths[static_cast<std::size_t>(m - 1)]) {
            powers[static_cast<std::size_t>(m - 1)] += powers[si];
        } else {
            wavelengths[static_cast<std::size_t>(m)] = wavelengths[si];
            powers[static_cast<std::size_t>(m)] = powers[si];
            ++m;
        }
    }
    return m;
}

// Width of the band of point i of n sorted points: half the distance between its neighbours, the
// first and the last point reaching only towards their one neighbour.
double BandWidth(const std::vector<double>& wavelengths, int i, int n) {
    const double below = wavelengths[static_cast<std::size_t>(i > 0 ? i - 1 : 0)];
    const double above = wavelengths[static_cast<std::size_t>(i < n - 1 ? i + 1 : n - 1)];
    // For 400, 410 and 430 nm the widths are 5, 15 and 10 nm, which together make up the whole
    // span of 30 nm.
    return 0.5 * (above - below);
}

// The share of the band of interior point i that lies above its own wavelength.
double UpperShare(const std::vector<double>& wavelengths, int i) {
    const auto s = static_cast<std::size_t>(i);
    // Needs a neighbour on both sides. For 410 nm between 400 and 430 nm the share is 20/30.
    return (wavelengths[s + 1] - wavelengths[s]) / (wavelengths[s + 1] - wavelengths[s - 1]);
}

// Power of the bands of the sorted grid that the cut-off window [shortCut, longCut] lets through.
double WindowPower(const std::vector<double>& wavelengths, const std::vector<double>& powers, int count,
                   double shortCut, double longCut) {
    double window = 0.0;
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        const auto s = static_cast<std::size_t>(i);
        if (wavelengths[s] < shortCut || wavelengths[s] > longCut) continue;
        double weight = 1.0;
        if (first < 0) {
            first = i;
            // The band of the first point let through also reaches below it, so only its upper
            // part counts. The first point of the grid has no lower part and keeps its full power.
            if (i > 0 && i < count - 1) weight = UpperShare(wavelengths, i);
        }
        window += powers[s] * weight;
        last = i;
    }
    // The last point let through was added with its upper part, which lies beyond the long cut-off
    // and is taken off again. At the end of the grid there is no such part.
    if (last > 0 && last < count - 1 && wavelengths[static_cast<std::size_t>(last + 1)] > longCut)
        window -= powers[static_cast<std::size_t>(last)] * UpperShare(wavelengths, last);
    return window;
}

}  // namespace

// Expects distinct wavelengths in the first n places, the three to insert in the next three, and
// room for n + 3 entries in both vectors. The total power is kept, because the new densities lie
// on the straight line between their neighbours: 400 and 500 nm with powers 50 and 100 have
// densities 1 and 2, and inserting 450 nm at 1.5 gives powers 25, 75 and 50.
void SpectrumInterpolation(std::vector<double>& wavelengths, std::vector<double>& powers, int n, int& count) {
    count = n;
    // A single point has no band width to divide by, so it is passed back as it is.
    if (n < 2) return;
    SortByWavelength(wavelengths, powers, n);

    // Powers into densities per nm.
    std::vector<double> density(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        density[static_cast<std::size_t>(i)] = powers[static_cast<std::size_t>(i)] / BandWidth(wavelengths, i, n);

    const double lowest = wavelengths[0];
    const double highest = wavelengths[static_cast<std::size_t>(n - 1)];
    std::vector<double> inserted;
    for (int k = 0; k < 3; ++k) {
        const double w = wavelengths[static_cast<std::size_t>(n + k)];
        // A wavelength at or outside the ends is not inserted, so the spectrum is never extended.
        if (!(w > lowest && w < highest)) continue;
        const auto near = [w](double v) { return std::fabs(v - w) < SPECTRUM_WAVELENGTH_TOLERANCE; };
        if (std::any_of(wavelengths.begin(), wavelengths.begin() + n, near)) continue;
        // Catches cut-offs that nearly coincide with each other, which would otherwise make bands
        // of almost no width.
        if (std::any_of(inserted.begin(), inserted.end(), near)) continue;
        inserted.push_back(w);
    }

    for (std::size_t k = 0; k < inserted.size(); ++k) {
        double d = 0.0;
        // Only the n original points serve as support, even after densities have been appended for
        // earlier insertions.
        LinearInterpolation(wavelengths.data(), density.data(), n, inserted[k], d);
        const auto at = static_cast<std::size_t>(n) + k;
        wavelengths[at] = inserted[k];
        density.push_back(d);
    }
    count = n + static_cast<int>(inserted.size());
    // The powers vector carries densities from here until the last loop, so that the sort moves
    // each density along with its wavelength.
    std::copy(density.begin(), density.end(), powers.begin());
    SortByWavelength(wavelengths, powers, count);

    // Densities back into band powers on the new grid.
    for (int i = 0; i < count; ++i) powers[static_cast<std::size_t>(i)] *= BandWidth(wavelengths, i, count);
}

int GetSpectrumFromModel(WorkPoint* point, std::vector<double>& wavelengths, std::vector<double>& powers, int& count) {
    ModelParameters& model = point->spectrummodel;
    const auto requested = static_cast<std::size_t>(std::max(model.npoints, 0));
    wavelengths.assign(requested, 0.0);
    powers.assign(requested, 0.0);
    // Set to 0 first, so that a model that makes no points is not credited with the count of an
    // earlier run.
    model.npointsmade = 0;
    CalculateBasicModelXY(&model, wavelengths, powers);
    // The reported count is held within the sizes of both vectors, as it serves as an index limit
    // below.
    const int n = std::clamp(model.npointsmade, 0, static_cast<int>(std::min(wavelengths.size(), powers.size())));
    count = n;
    if (n < 1) return -1;
    if (n == 1) {
        VELDOErrorMessage("Spectrum not made from its model",
                          model.modelname +
                              ": the spectrum model gave a single wavelength, which has no band; "
                              "it is not used.");
        count = 0;
        return -1;
    }
    // W/cm2/nm into W/m2/nm, then each density times the width of its band.
    std::vector<double> density(powers.begin(), powers.begin() + n);
    for (double& d : density) d *= 1e4;
    powers[0] = density[0] * (wavelengths[1] - wavelengths[0]);
    for (int i = 1; i < n - 1; ++i) {
        const auto s = static_cast<std::size_t>(i);
        powers[s] = density[s] * 0.5 * (wavelengths[s + 1] - wavelengths[s - 1]);
    }
    const auto last = static_cast<std::size_t>(n - 1);
    powers[last] = density[last] * (wavelengths[last] - wavelengths[last - 1]);
    wavelengths.resize(static_cast<std::size_t>(n));
    powers.resize(static_cast<std::size_t>(n));
    return n;
}

int bepaal_spectrum(WorkPoint* point, std::vector<double>& wavelengths, std::vector<double>& powers) {
    std::vector<double> w;
    std::vector<double> p;
    int n = 0;
    if (point->dark == 1) {
        // Two points without power still give a valid grid, so darkness passes through the same
        // steps as any other spectrum and ends with all powers at 0.
        w = {200.0, 5000.0};
        p = {0.0, 0.0};
        n = 2;
    } else if (point->spectrumfromfile == 1) {
        n = ReadVELDOFile(point->spectrumfile, w, p, FILEKIND_SPECTRUM);
    } else {
        GetSpectrumFromModel(point, w, p, n);
    }

    if (n > MAX_SPECTRUM_POINTS) {
        wavelengths = std::move(w);
        powers = std::move(p);
        ui::MessagePopup("Error !",
                         ui::Format("The spectrum file contains too many (> %i ) different wavelengths.", n));
        return 0;
    }
    if (n < 1) {
        // The reader or the model has said why; nothing to calculate with.
        wavelengths.clear();
        powers.clear();
        point->P_spectrum = point->P_aftercutoff = point->P_incident = 0.0;
        return 0;
    }

    n = SortAndMerge(w, p, n);
    int count = n;
    if (point->spectrumcutoff == 1) {
        // The three extra places hold the short cut-off, the middle of the window and the long
        // cut-off, in the layout SpectrumInterpolation expects.
        w.resize(static_cast<std::size_t>(n) + 3);
        p.resize(static_cast<std::size_t>(n) + 3);
        const auto s = static_cast<std::size_t>(n);
        w[s] = point->shortlambda;
        w[s + 1] = 0.5 * (point->shortlambda + point->longlambda);
        w[s + 2] = point->longlambda;
        p[s] = p[s + 1] = p[s + 2] = 0.0;
        SpectrumInterpolation(w, p, n, count);
    }
    // Drops the places left over from merged points and from cut-off wavelengths that were not
    // inserted, so that the sum below covers the grid alone.
    w.resize(static_cast<std::size_t>(count));
    p.resize(static_cast<std::size_t>(count));

    const double total = std::accumulate(p.begin(), p.end(), 0.0);
    point->P_spectrum = total;
    point->P_aftercutoff =
        point->spectrumcutoff == 1 ? WindowPower(w, p, count, point->shortlambda, point->longlambda) : total;
    // ND counts in powers of ten: 1 lets a tenth of the power through, 2 a hundredth.
    point->P_incident = point->P_aftercutoff * std::pow(10.0, -point->ND);
    wavelengths = std::move(w);
    powers = std::move(p);
    return count;
}
