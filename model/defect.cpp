/*
 * Holds the text tables for the defect enumerations and looks after the records of bulk defect
 * levels: their starting values, their copies and the resampling of their optical capture tables.
 * A level owns two optical records, one per carrier, and the functions for levels call those for
 * optical records. AllocateOpticalCaptureProperties sets npoints and the length of both arrays
 * together, so changes of table size should go through it. InterpolateOpticalCaptureProperties
 * replaces a table in place by its values on the calculation grid.
 */
#include "model/defect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/interpolation.h"

// Adjacent literals join, so FG("00FF00") "neutral" is one string: the escape character, fg00FF00
// and the text. The escape stands in a literal of its own because a hex escape swallows all hex
// digits that follow, and the f of fg is one.
#define FG(rgb) \
    "\x1b"      \
    "fg" rgb

const char* const defectTypeStrings[NDEFECTTYPE] = {
    "neutral", "acceptor", "donor", "doubleacceptor", "doubledonor", "amphoteric", "custom multilevel"};
const char* const defectTypeStringsSaveAndLoad[NDEFECTTYPE] = {
    "neutral", "acceptor", "donor", "doubleacceptor", "doubledonor", "amphoteric", "custom multilevel"};
const char* const defectTypeStringsColouring[NDEFECTTYPE] = {
    FG("00FF00") "neutral",          FG("0000FF") "acceptor",    FG("FF0000") "donor",
    FG("00FFFF") "doubleacceptor",   FG("FF00FF") "doubledonor", FG("808000") "amphoteric",
    FG("C0C0C0") "custom multilevel"};

const char* const deflevTypeStrings[NDEFLEVTYPE] = {"neutral", "2-/3-", "-/2-", "0/-", "+/0", "2+/+", "3+/2+"};
const char* const deflevTypeStringsSaveAndLoad[NDEFLEVTYPE] = {"neutral", "2-/3-", "-/2-", "0/-",
                                                               "+/0",     "2+/+",  "3+/2+"};
// Each charged level kind has the colour of the charge state further from neutral: 0/- shares
// 0000FF with charge -1, and 2+/+ shares FF00FF with charge +2.
const char* const deflevTypeStringsColouring[NDEFLEVTYPE] = {
    FG("00FF00") "neutral", FG("000080") "2-/3-", FG("00FFFF") "-/2-", FG("0000FF") "0/-",
    FG("FF0000") "+/0",     FG("FF00FF") "2+/+",  FG("800000") "3+/2+"};

// The order ties in with the level kinds: kind 3, 0/-, lies between entry 3, "0", and entry 2,
// "-". Reordering one table without the other breaks that relation.
const char* const chargeTypeStrings[NCHARGETYPE] = {"3-", "2-", "-", "0", "+", "2+", "3+"};
const char* const chargeTypeStringsColouring[NCHARGETYPE] = {FG("000080") "-3", FG("00FFFF") "-2", FG("0000FF") "-1",
                                                             FG("00FF00") "0",  FG("FF0000") "+1", FG("FF00FF") "+2",
                                                             FG("800000") "+3"};

const char* const energyDistrTypeStrings[NENERGYDISTRTYPE] = {"single", "uniform", "gauss", "CB tail", "VB tail"};
const char* const energyDistrTypeStringsSaveAndLoad[NENERGYDISTRTYPE] = {"single", "uniform", "gauss", "CB tail",
                                                                         "VB tail"};

const char* const spatialDistrTypeStrings[NSPATIALDISTRTYPE] = {"constant", "linear", "exponential"};
// Value 0 is "homogenous" in files but "constant" on the panel, so the two tables cannot stand in
// for each other.
const char* const spatialDistrTypeStringsSaveAndLoad[NSPATIALDISTRTYPE] = {"homogenous", "linear", "exponential"};

#undef FG

// In each two-level type the kind drops by one from level 0 to level 1: 5 then 4 for the double
// donor, 4 then 3 for the amphoteric defect, 3 then 2 for the double acceptor. The two levels
// therefore share the charge state between them, and level 0 is the more positive transition.
DefectTypeLevels LevelsOfDefectType(int defectType) {
    switch (defectType) {
        case DEFTYPE_NEUTRAL: return {1, DEFLEVTYPE_NEUTRAL, -1};
        case DEFTYPE_ACCEPTOR: return {1, DEFLEVTYPE_0_MIN, -1};
        case DEFTYPE_DONOR: return {1, DEFLEVTYPE_PLUS_0, -1};
        case DEFTYPE_DOUBLEACCEPTOR: return {2, DEFLEVTYPE_0_MIN, DEFLEVTYPE_MIN_2MIN};
        case DEFTYPE_DOUBLEDONOR: return {2, DEFLEVTYPE_2PLUS_PLUS, DEFLEVTYPE_PLUS_0};
        case DEFTYPE_AMPHOTERIC: return {2, DEFLEVTYPE_PLUS_0, DEFLEVTYPE_0_MIN};
        default: return {-1, -1, -1};  // custom multilevel and unknown types: the user's choice
    }
}

void AllocateOpticalCaptureProperties(OpticalCaptureProperties* ocp, int count) {
    if (count <= 0) {
        // A count of zero (or a meaningless negative one) releases the table.
        ocp->npoints = 0;
        // Swapping with an empty temporary gives the memory back, whereas clear() would keep the
        // capacity.
        std::vector<double>().swap(ocp->sigmas);
        std::vector<double>().swap(ocp->wavelengths);
        return;
    }
    ocp->npoints = count;
    // Growing keeps the old entries and fills the new ones with 0; shrinking drops the entries at
    // the end.
    ocp->sigmas.resize(static_cast<std::size_t>(count), 0.0);
    ocp->wavelengths.resize(static_cast<std::size_t>(count), 0.0);
}

void InitialiseOpticalCaptureProperties(OpticalCaptureProperties* ocp) {
    ocp->enabled = 0;
    ocp->filename.clear();
    ocp->npoints = 0;
    ocp->firstIndex = 0;
    ocp->fromModel = 0;
    ocp->n = 3.0;
    ocp->mEff = 1.0;
    ocp->Eeff = 1.0;
    ocp->Emax = 10.0;
    // The record owns its table: an initialised record holds none.
    std::vector<double>().swap(ocp->sigmas);
    std::vector<double>().swap(ocp->wavelengths);
}

// Freeing also clears the file name, switches the capture off and restores the model parameters,
// so anything still needed must be saved first.
void FreeOpticalCaptureProperties(OpticalCaptureProperties* ocp) { InitialiseOpticalCaptureProperties(ocp); }

void CopyOpticalCaptureProperties(OpticalCaptureProperties* dst, const OpticalCaptureProperties* src) {
    if (dst == src) return;
    // The table holds what both arrays of the source really have, never more.
    const std::size_t n = std::min(
        {src->npoints > 0 ? static_cast<std::size_t>(src->npoints) : 0, src->sigmas.size(), src->wavelengths.size()});
    // With npoints 5, four cross sections and six wavelengths, n is 4 and the copy gets npoints 4.
    // With n = 0 the old table of the destination is released and the two copies below move
    // nothing.
    AllocateOpticalCaptureProperties(dst, static_cast<int>(n));
    std::copy_n(src->sigmas.begin(), n, dst->sigmas.begin());
    std::copy_n(src->wavelengths.begin(), n, dst->wavelengths.begin());
    dst->filename = src->filename;
    dst->enabled = src->enabled;
    dst->n = src->n;
    dst->mEff = src->mEff;
    dst->Eeff = src->Eeff;
    dst->Emax = src->Emax;
    dst->fromModel = src->fromModel;
}

void InitialiseBulkRecombinationParameters(BulkRecombinationParameters* level, int layerIndex, int defectIndex) {
    level->layernumber = layerIndex;
    level->defectnumber = defectIndex;
    level->defecttype = DEFTYPE_NEUTRAL;
    level->aard = DEFLEVTYPE_NEUTRAL;
    level->numberoflevels = 1;
    level->levelnumber = 0;

    // In SI units: 1e-19 m^2 is 1e-15 cm^2 on display.
    level->sigma_n = 1e-19;
    level->sigma_p = 1e-19;
    level->sigma_n_plus = 1e-25;
    level->sigma_n_zero = 1e-25;
    level->sigma_p_zero = 1e-25;
    level->sigma_p_min = 1e-25;
    level->sigma_n_opt = 0.0;
    level->sigma_p_opt = 0.0;

    InitialiseOpticalCaptureProperties(&level->optCaptHoles);
    InitialiseOpticalCaptureProperties(&level->optCaptElectrons);

    EnergyDistribution& e = level->energydistribution;
    e.type = ENERGYDISTR_SINGLE;
    e.Ekar = 0.1;
    e.Ecor = 0.0;
    // The energy has a meaning only together with the reference set below: 0.6 above the valence
    // band edge. Changing one without the other moves the level.
    e.Et = 0.6;
    e.reference = EREF_ABOVE_EV;
    e.useEcor = 0;
    e.degeneracyOne = 0;

    InitialiseDefectDensityProfile(level->Nt);

    level->metaTransition = -1;
    level->metaRole = -1;
}

void InitialiseDefectDensityProfile(Profile& nt) {
    nt.law = LAW_UNIFORM;
    nt.dependence = DEPENDENCE_COMPOSITION;
    nt.pureA = 1e20;
    nt.pureB = 1e20;
    nt.left = 1e20;
    nt.right = 1e20;
    nt.par3 = 1e20;
    nt.par4 = 1.0;
    nt.par5 = 1.0;
    // A uniform profile holds no table.
    std::vector<double>().swap(nt.xlist);
    std::vector<double>().swap(nt.ylist);
    // The count must agree with the two lists just emptied.
    nt.nf = 0;
}

// Fields are copied one by one, so a field added to the record must be added here too. The density
// profile and the optical records own tables and go through copy functions of their own.
void CopyBulkRecombinationParameters(BulkRecombinationParameters* dst, const BulkRecombinationParameters* src) {
    if (dst == src) return;
    dst->layernumber = src->layernumber;
    dst->defectnumber = src->defectnumber;
    dst->aard = src->aard;
    dst->defecttype = src->defecttype;
    dst->numberoflevels = src->numberoflevels;
    dst->levelnumber = src->levelnumber;
    dst->sigma_n = src->sigma_n;
    dst->sigma_p = src->sigma_p;
    dst->sigma_n_plus = src->sigma_n_plus;
    dst->sigma_n_zero = src->sigma_n_zero;
    dst->sigma_p_zero = src->sigma_p_zero;
    dst->sigma_p_min = src->sigma_p_min;
    dst->sigma_n_opt = src->sigma_n_opt;
    dst->sigma_p_opt = src->sigma_p_opt;
    dst->energydistribution = src->energydistribution;
    dst->spatialprofile = src->spatialprofile;
    dst->Lkar = src->Lkar;
    dst->Nleft = src->Nleft;
    dst->Nright = src->Nright;
    dst->metaTransition = src->metaTransition;
    dst->metaRole = src->metaRole;
    CopyProfile(dst->Nt, src->Nt, 1.0);
    CopyOpticalCaptureProperties(&dst->optCaptElectrons, &src->optCaptElectrons);
    CopyOpticalCaptureProperties(&dst->optCaptHoles, &src->optCaptHoles);
}

// Since the result overwrites the table, a second call starts from the resampled points and the
// range can only stay or shrink. To move to another grid without that loss, start again from a
// copy of the original table.
void InterpolateOpticalCaptureProperties(OpticalCaptureProperties* record, const double* lambda, int count) {
    const int points = std::min(
        {record->npoints, static_cast<int>(record->sigmas.size()), static_cast<int>(record->wavelengths.size())});
    if (points <= 0) {
        FreeOpticalCaptureProperties(record);
        return;
    }
    // The old table has to be copied out, because the record's own arrays are resized and
    // overwritten below while the interpolation still reads the old points.
    const std::vector<double> x(record->wavelengths.begin(), record->wavelengths.begin() + points);
    const std::vector<double> y(record->sigmas.begin(), record->sigmas.begin() + points);
    // The ends are taken as the lowest and highest wavelength, so the table must ascend; in a
    // descending one lo exceeds hi and no grid wavelength qualifies.
    const double lo = x.front();
    const double hi = x.back();

    std::vector<int> inRange;
    // A table from 400 to 800 nm on the grid 300, 500, 700, 900 keeps indices 1 and 2. Because the
    // grid ascends, the kept indices are consecutive. A null grid counts as having nothing in
    // range.
    if (lambda != nullptr)
        for (int i = 0; i < count; ++i)
            if (lambda[i] >= lo && lambda[i] <= hi) inRange.push_back(i);

    const int k = static_cast<int>(inRange.size());
    // With k = 0 only the table goes; the file name, the enabled flag and the model parameters
    // stay, unlike in the early return above.
    AllocateOpticalCaptureProperties(record, k);
    std::string text;
    for (int p = 0; p < k; ++p) {
        const double wl = lambda[inRange[p]];
        double sigma = 0.0;
        LogarithmicInterpolation(x.data(), y.data(), points, wl, sigma, text);
        record->wavelengths[p] = wl;
        record->sigmas[p] = sigma;
    }
    // One offset is enough because the kept indices are consecutive: grid index i is table entry i
    // - firstIndex. In the example above, 700 nm at grid index 2 is entry 1.
    record->firstIndex = k > 0 ? inRange.front() : 0;
}
