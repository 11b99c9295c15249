// The derivative-free search of a curve-fitting run: before every trial the generator applies the
// stop tests and writes the next parameter set into the run history; after every trial the checks
// compare its total chi-square with those of the present points and choose how to go on. One
// independent fit parameter is searched along a line (golden-ratio bracketing, a parabolic step,
// then golden-section steps), two or more with a Nelder-Mead simplex. Both work on coordinates
// normalised to the range of each parameter (0 at `minimum`, 1 at `maximum`, on a logarithmic
// scale for a logarithmic parameter); slaves follow their masters whenever a value is written.
#pragma once

#include <vector>

struct CurveFitter;

// Kinds of search.
inline constexpr int CF_LINE_SEARCH = 1;
inline constexpr int CF_SIMPLEX_SEARCH = 2;

// Algorithm states passed between the run, the generator and the checks.
enum CurveFitState : int {
    CF_STATE_NO_VALUES = -1,       // the generator wrote nothing
    CF_STATE_START = 1,            // trial 0, the start values
    CF_STATE_STOP_STEP = 2,        // stop: step size at or below `stepstop`
    CF_STATE_STOP_CHISQ = 3,       // stop: total chi-square at or below `chisqstop`
    CF_STATE_STOP_ITERATIONS = 4,  // stop: iteration limit
    CF_STATE_INITIAL = 5,          // initial trials, more to come
    CF_STATE_SIMPLEX_READY = 6,    // the initial simplex is complete
    CF_STATE_LINE_NEW_POINT = 7,   // line search: a new point has been run
    CF_STATE_LINE_EXTEND = 8,      // line search: extend the bracket
    CF_STATE_LINE_PARABOLA = 9,    // line search: parabolic step
    CF_STATE_LINE_BRACKETED = 10,  // line search: minimum bracketed, or a parabolic point inside it run
    CF_STATE_LINE_GOLDEN = 11,     // line search: golden-section step
    CF_STATE_REFLECT = 12,
    CF_STATE_EXPAND = 13,
    CF_STATE_CONTRACT = 14,
    CF_STATE_SHRINK = 15,
    CF_STATE_REFLECTED_RUN = 16,
    CF_STATE_EXPANDED_RUN = 17,
    CF_STATE_CONTRACTED_RUN = 18,
    CF_STATE_SHRUNK_RUN = 19,
    CF_STATE_LINE_STARTED = 20,  // line search: the two initial points have been run
};

// What a run keeps of its search between trials: the iterations that form the present points
// (three for the line search, one more than the independent parameters for the simplex), the
// total and iteration of the last reflected point, and the count of vertices shrunk so far.
struct CurveFitSearch {
    int kind = 0;
    std::vector<int> simplex;
    double reflectedtotal = 0.0;
    int reflectediteration = 0;
    int shrinkcounter = 0;
};

// The search for `nindependent` independent parameters: the line search with the points 0, 1, 2
// for one, the simplex with the vertices 0 to `nindependent` for more; kind 0 and no points for
// none.
CurveFitSearch StartCurveFitSearch(int nindependent);

// Applies the stop tests before trial `iteration` (the total of the trial before at or below
// `chisqstop`, then `running.stepsize` at or below `stepstop`, then the iteration limit or the end
// of the histories) and otherwise writes the values of the trial into `running.parameter`.
// Returns the new state.
int NewCurveFittingParameterSet(CurveFitter& curvefit, int nparameters, int nindependent, int iteration, int kind,
                                std::vector<int>& simplex, int state, int& shrinkcounter);
// After trial `iteration` has been run: reorders `simplex`, updates the kept values and returns
// the next state; 0 for a state it does not handle.
int CF_AlgorithmChecks(CurveFitter& curvefit, int nparameters, int nindependent, int iteration, int kind,
                       std::vector<int>& simplex, int state, double& reflectedtotal, int& reflectediteration,
                       int& shrinkcounter);

// The abscissa of the vertex of the parabola through three points; a vanishing denominator is
// replaced by 1e-15 with the sign of r - q (negative when they are equal).
double ParabolicMinimum(double xa, double xb, double xc, double fa, double fb, double fc);
// newpoint := factor x vertex 0 + (1 - factor) x the centroid of vertices 1 to `nindependent`.
void ExpandSimplex(double* newpoint, const std::vector<std::vector<double>>& vertices, int nindependent, double factor);
// newpoint := the best vertex (`nindependent`) + factor x (vertex `vertex` - the best vertex).
void ContractSimplexAlongAnEdge(double* newpoint, const std::vector<std::vector<double>>& vertices, int nindependent,
                                int vertex, double factor);

// The value of fit parameter p as a fraction of its range, linear or logarithmic.
double NormaliseCFParameter(const CurveFitter& curvefit, int p, double value);
double DeNormaliseCFParameter(const CurveFitter& curvefit, int p, double normalised);
// The value clamped into the range of fit parameter p.
double ConstrainCFParameterInRange(const CurveFitter& curvefit, int p, double value);

// `maxstepsize` for iteration 0; for a later one the largest change of any fit parameter's
// normalised value from the iteration before, at least 1e-99.
double MaxRelativeParameterChange(const CurveFitter& curvefit, int iteration);
