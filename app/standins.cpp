/*
 * Answers a request for curve-fitter settings with an error naming the path.
 */
#include "app/standins.h"

#include "model/error_log.h"

int SetCurveFittingFromFile(const std::string& path) {
    VELDOErrorMessage("Error whilst setting the curve fitter", "Curve fitting settings are not available yet\n" + path);
    return -1;
}
