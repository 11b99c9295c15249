/*
 * Builds the cross-section tables that belong to the defect levels of an input set.
 * ReadOpticalCaptureParameters walks all layer and defect slots, works out how deep each level
 * lies, and passes its hole and electron records to FillRecord, which resets them or fills them
 * from a file or the model. Both sources size the record before writing into it, and size it to 0
 * when they have nothing usable. The temperature comes from the global wp, which must therefore be
 * set beforehand.
 */
#include "optics/optical_capture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/cell.h"
#include "model/defect.h"
#include "model/error_log.h"
#include "model/input_set.h"
#include "model/interpolation.h"
#include "model/light_settings.h"
#include "model/workpoint.h"
#include "ui/format.h"

namespace {

// Energy of a level above the valence band of its layer (eV), from its level energy and reference.
double LevelAboveValenceBand(const EnergyDistribution& e, double Eg, double NC, double NV, double T) {
    // With Eg = 1.2 eV, Et = 0.3 eV below the conduction band gives 0.9 eV. Et = 0.1 eV above the
    // intrinsic level gives 0.7 eV when NV equals NC; the logarithm shifts that level from midgap
    // otherwise, with 0.0259 eV as kT at 300 K.
    switch (e.reference) {
        case EREF_ABOVE_EI: return e.Et + 0.5 * Eg + 0.5 * 0.0259 * (T / 300.0) * std::log(NV / NC);
        case EREF_BELOW_EC: return Eg - e.Et;
        default: return e.Et;
    }
}

// Fills a record in use from its file or its model; resets any other.
void FillRecord(OpticalCaptureProperties& record, bool used, double Eg, double Eth) {
    if (!used || record.enabled != 1) {
        FreeOpticalCaptureProperties(&record);
        return;
    }
    if (record.fromModel == 0)
        ReadOpticalCaptureParametersFromFile(&record);
    else
        ReadOpticalCaptureParametersFromModel(Eg, Eth, &record);
}

}  // namespace

void ReadOpticalCaptureParameters(InputParameters* input) {
    CellDefinition& cell = input->cellParas;
    // The loops run over the full arrays and not just the layers and defects in use, so that slots
    // no longer used lose their old tables.
    for (int i = 0; i < MAX_NUM_LAYERS; ++i) {
        LayerParameters& layer = cell.layer[static_cast<std::size_t>(i)];
        const MaterialParameters& m = layer.material;
        for (int j = 0; j < MAX_NUM_DEFECTS; ++j) {
            const bool used = IPV_Mode == 1 && i < cell.numberoflayers && j < layer.srhteller;
            for (BulkRecombinationParameters& level : layer.srh[static_cast<std::size_t>(j)]) {
                const double Evt =
                    used ? LevelAboveValenceBand(level.energydistribution, m.Eg.left, m.Nc.left, m.Nv.left, wp.T) : 0.0;
                FillRecord(level.optCaptHoles, used, m.Eg.left, Evt);
                // The two thresholds add up to the gap: a level 0.9 eV above the valence band in a
                // gap of 1.2 eV gives 0.9 eV for holes and 0.3 eV for electrons.
                FillRecord(level.optCaptElectrons, used, m.Eg.left, m.Eg.left - Evt);
            }
        }
    }
}

void ReadOpticalCaptureParametersFromFile(OpticalCaptureProperties* record) {
    std::vector<double> wavelengths;
    std::vector<double> sigmas;
    const int n = ReadVELDOFile(record->filename, wavelengths, sigmas, FILEKIND_OPTCAPT);
    if (n < 1) {
        AllocateOpticalCaptureProperties(record, 0);
        return;
    }
    if (const int k = FirstNonRisingAbscissa(wavelengths.data(), n); k > 0) {
        const auto s = static_cast<std::size_t>(k);
        VELDOErrorMessage("Optical capture table not read",
                          ui::Format("The wavelengths of the optical-capture file %s do not rise: line %i gives %f nm "
                                     "after %f nm.\nThe level has no optical capture table.",
                                     record->filename, k + 1, wavelengths[s], wavelengths[s - 1]));
        AllocateOpticalCaptureProperties(record, 0);
        return;
    }
    AllocateOpticalCaptureProperties(record, n);
    std::copy(wavelengths.begin(), wavelengths.end(), record->wavelengths.begin());
    std::copy(sigmas.begin(), sigmas.end(), record->sigmas.begin());
}

void ReadOpticalCaptureParametersFromModel(double /*Eg*/, double Eth, OpticalCaptureProperties* record) {
    const double lambdaMin = PHOTON_ENERGY_NM / record->Emax;
    const double lambdaTh = PHOTON_ENERGY_NM / Eth;
    // A zero Eth or Emax has already been divided by above; the infinite result goes no further,
    // because this test turns such input into an empty table.
    const bool usable =
        std::isfinite(Eth) && Eth > 0.0 && std::isfinite(record->Emax) && record->Emax > 0.0 && lambdaTh >= lambdaMin;
    if (!usable) {
        AllocateOpticalCaptureProperties(record, 0);
        return;
    }
    constexpr int n = OPTICAL_CAPTURE_MODEL_POINTS;
    AllocateOpticalCaptureProperties(record, n);
    const double prefactor = 9.3e-21 * record->Eeff * record->Eeff / (record->n * record->mEff);
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<std::size_t>(i);
        const double lambda = ((n - 1 - i) * lambdaMin + i * lambdaTh) / (n - 1);
        // At the last point t is 1 apart from rounding. The lower bound keeps t - 1 from going
        // negative, for which the power 1.5 would give NaN.
        const double t = std::max(PHOTON_ENERGY_NM / (lambda * Eth), 1.0);
        record->wavelengths[s] = lambda;
        // For Emax = 2 eV and Eth = 0.5 eV, t falls from 4 to 1 along the table, and the cross
        // section rises from about 0.16 to 0.25 times the prefactor at t = 2, then drops to 0 at
        // the threshold.
        record->sigmas[s] = prefactor * std::pow(t - 1.0, 1.5) / (Eth * t * t * t);
    }
}
