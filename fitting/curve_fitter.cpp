#include "fitting/curve_fitter.h"

CurveFitter theCurveFitter;
