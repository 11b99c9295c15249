// The measurement requests of a calculation and the simulation records of the result list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/capacities.h"
#include "model/defaults.h"
#include "model/mesh.h"
#include "model/workpoint.h"

// One requested sweep.
struct MeasurementRequest {
    int enabled = 0;     // nonzero: the sweep is requested
    double start = 0.0;  // first value of the sweep
    double stop = 0.0;   // last value of the sweep
    int npoints = 0;     // points of the sweep
    int ndone = 0;       // points computed so far
};

// The requests, always in this order.
enum MeasurementKind : int { REQUEST_QE = 0, REQUEST_IV = 1, REQUEST_CV = 2, REQUEST_CF = 3 };
inline constexpr int NUMBER_OF_REQUESTS = 4;
using MeasurementRequests = std::array<MeasurementRequest, NUMBER_OF_REQUESTS>;

// The requests of the calculation under way, read from the action panel.
extern MeasurementRequests actie;

// The I-V parameters of one I-V curve; a value whose valid flag is 0 holds 0.
struct IVParameterSet {
    double Voc = 0.0;    // V
    double Jsc = 0.0;    // mA/cm2
    double FF = 0.0;     // %
    double eta = 0.0;    // %
    double J_MPP = 0.0;  // mA/cm2
    double V_MPP = 0.0;  // V
    int Vocextrapolated = 0;
    int Jscextrapolated = 0;
    int FFextrapolated = 0;
    int MPPextrapolated = 0;
    int Vocvalid = 0;
    int Jscvalid = 0;
    int FFvalid = 0;
    int etavalid = 0;
    int collectionefficiency = 0;  // 1: eta is a collection efficiency
};

// Runs of batch and fit parameters described in a record.
inline constexpr int MAX_NUM_FITPARAMETERS = 9;
// Longest text a record keeps (characters, without the terminator).
inline constexpr int RECORD_TEXT_LENGTH = 255;

// The results of one calculation, an element of the result list. An empty array is one that no
// sweep or analysis has filled.
struct SimulationRecord {
    std::unique_ptr<SimulationRecord> next;  // the next (newer) record; none in the last one
    int simulationnumber = 0;
    int recordpoints = 0;             // entries of recordplot and recordas
    WorkPoint workpoint;              // copy of wp when the record was made
    MeasurementRequests requests{};   // copy of actie; ndone follows the sweeps
    NWAnalysisSettings nwsettings{};  // copy of NW
    MeshData mesh;                    // mesh of the C-V profiles
    // I-V results.
    std::vector<double> iv_as, ivcurrent, rec_v_as, ivleftcontact, ivrightcontact, ivifr, ivbulk, recSRH, recRadiative,
        recAuger, TotalRec, TotalGen;
    // C-V results.
    std::vector<double> cv_as, cvcap, cvcon, cvMott, cvW, cvN, cvslopeMottSchottky;
    double cvxref = 0.0;
    double cvthermalvoltage = 0.0;
    // C-V profiles.
    std::vector<double> cvx, cveps_eff_W, cveps_eff_N, cvepsilon, cvnet_doping;
    // C-f results.
    std::vector<double> cf_as, cfcap, cfcon, cfZre, cfZim, cfZmagn, cfZphase;
    // QE results.
    std::vector<double> qe_as, hv_as, qe;
    // The record's curve on the recording plot.
    std::vector<double> recordplot, recordas;
    // Admittance spectroscopy of the record's C-f curve.
    std::vector<double> AS_plot, AS_as, AS_Et, AS_Nt, AS_deriv;
    double AS_width = 0.0;
    // Plot handles of the record's curves; -2: not plotted.
    int ASplothandle = 0;
    int recordplothandle = 0;
    int ivplothandle = 0;
    int ivbulkplothandle = 0;
    int recSRHplothandle = 0;
    int recRadiativeplothandle = 0;
    int recAugerplothandle = 0;
    int ivleftcontactplothandle = 0;
    int ivrightcontactplothandle = 0;
    int ivifrplothandle = 0;
    int TotalRecplothandle = 0;
    int TotalGenplothandle = 0;
    int cvcapplothandle = 0;
    int cvconplothandle = 0;
    int cvMottplothandle = 0;
    int cvNplothandle = 0;
    int cfcapplothandle = 0;
    int cfconplothandle = 0;
    int cfGomegaplothandle = 0;
    int cfZplothandle = 0;
    int qeplothandle = 0;
    int cvNcolour = 0;
    int cfcolour = 0;
    int qecolour = 0;
    // The batch step that made the record.
    std::array<std::string, MAX_NUM_BATCHPARAMETERS> batchparameterstrings;
    std::array<int, MAX_NUM_BATCHPARAMETERS> batchactualindex{};
    std::array<double, MAX_NUM_BATCHPARAMETERS> batchactualvalue{};
    int numberofbatchparameters = 0;
    int batchstepnumber = 0;
    int batchtotalnumberofsteps = 0;
    int deffilebatch = 0;
    std::int16_t recording = 0;  // 1: made by a recording batch
    std::string deffilename;
    int batchdeffileindex = 0;
    IVParameterSet ivparameters;
    std::string starttime;  // "5-6-2018 at 9:07:02"
    // The curve-fitting calculation that made the record.
    int numberoffitparameters = 0;
    int fitstepnumber = 0;
    int fittotalnumberofsteps = 0;
    std::array<std::string, MAX_NUM_FITPARAMETERS> fitparameterstrings;
    std::array<double, MAX_NUM_FITPARAMETERS> fitparametervalues{};
    int measurementindex = 0;     // the fitted measurement
    int measurementkind = 0;      // its kind; -1 none
    std::string measurementfile;  // its file, without directory
    int fixedparameter = 0;
    std::string fixedparameterline;

    SimulationRecord() = default;
    SimulationRecord(SimulationRecord&&) = default;
    SimulationRecord& operator=(SimulationRecord&&) = default;
    // Releases the records linked behind this one one after another, however long the list.
    ~SimulationRecord();
};

// The result list: the first (oldest) record owns the next one; the last is the newest.
extern std::unique_ptr<SimulationRecord> pointer_naar_eerste;
extern SimulationRecord* pointer_naar_huidige;
// The curve fitter's own record, outside the list; none before the first fitting run.
extern std::unique_ptr<SimulationRecord> pointer_naar_curvefit_datalist;
