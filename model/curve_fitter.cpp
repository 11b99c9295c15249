/*
 * Defines the single shared curve-fitter record, starting from its declared defaults.
 */
#include "model/curve_fitter.h"

CurveFitter theCurveFitter;
