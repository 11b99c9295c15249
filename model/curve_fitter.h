// The curve fitter's record: up to nine fit parameters (each a batch parameter), up to nine
// measured curves to fit, the stop criteria and the state of the present or last run. The fitting
// runs, its panel and its settings file work on the one global instance `theCurveFitter`.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/simulation_record.h"

inline constexpr int MAX_NUM_FITMEASUREMENTS = 9;

// One measured curve to fit.
struct CurveFitMeasurement {
    int type = -1;                                        // measurement type code, -1 to 20; -1 none
    int illumination = 0;                                 // 1 illuminated, 0 dark
    int show = 0;                                         // 1 shown with its simulation
    std::string file;                                     // the measured-data file, full path
    int npoints = 0;                                      // measured points
    int linlog = 0;                                       // lin/log mode of its chi-square
    std::vector<double> xdata;                            // measured abscissae
    std::vector<double> ydata;                            // measured ordinates
    double weight = 1.0;                                  // weight of its chi-square in the total
    int fixed = 0;                                        // 1: a fixed parameter is set before this curve is simulated
    std::array<int, 4> fixedBP_constant{-1, -1, -1, -1};  // batch codes of the fixed parameter
    int fixedtype = 2;                                    // 1 integer, 2 double, 3 file name, 0 none
    int fixedint = 0;
    double fixeddouble = 0.0;
    std::string fixedname;  // display name of the fixed parameter
    std::string fixedfile;  // the fixed value when it is a file name
};

// State and history of a fitting run.
struct CurveFitRunState {
    int iteration = -1;                          // index of the last stored iteration
    int currentmeasurement = -1;                 // the measurement being simulated
    double stepsize = 0.1;                       // relative parameter change of the last step
    std::vector<std::vector<double>> parameter;  // per fit parameter, its value at each iteration
    std::vector<std::vector<double>> ChiSq;      // per measurement, its chi-square at each iteration
    std::vector<double> ChiSqTotal;              // total weighted chi-square at each iteration
    int lastcomplete = -1;                       // the last trial whose every measurement was run; -1 none
};

// One curve of the curve-fitting results graph (the results panel builds and owns the list).
struct CurveFitPlotItem;

struct CurveFitter {
    int nparameters = 0;   // fit parameters in use, 0 to 9
    int nindependent = 0;  // stand-alone and master parameters
    std::array<double, MAX_NUM_FITPARAMETERS> minimum{};
    std::array<double, MAX_NUM_FITPARAMETERS> maximum{};
    std::array<double, MAX_NUM_FITPARAMETERS> startvalue{};
    std::array<int, MAX_NUM_FITPARAMETERS> startisactual{};
    std::array<int, MAX_NUM_FITPARAMETERS> logarithmic{};
    std::array<std::array<int, 4>, MAX_NUM_FITPARAMETERS> BP_constant{};
    std::array<std::string, MAX_NUM_FITPARAMETERS> parametername;  // display name of each parameter
    std::array<int, MAX_NUM_FITPARAMETERS> batchindex{};
    std::array<int, MAX_NUM_FITPARAMETERS> simultaneous{};  // 0 stand-alone, 1 slave, 2 master
    std::array<int, MAX_NUM_FITPARAMETERS> master{};
    std::array<int, MAX_NUM_FITPARAMETERS> independent{};
    std::array<std::vector<double>, MAX_NUM_FITPARAMETERS> valuetable;
    int nmeasurements = 0;  // measurements in use, 0 to 9
    std::array<CurveFitMeasurement, MAX_NUM_FITMEASUREMENTS> measurement;
    int maxsteps = 25;  // maximum number of iterations
    double maxstepsize = 0.1;
    double stepstop = 1e-10;
    double chisqstop = 1e-7;
    CurveFitRunState running;
    std::shared_ptr<CurveFitPlotItem> plotlist;  // the curves of the results graph; none before the first view
};

extern CurveFitter theCurveFitter;
