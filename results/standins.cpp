/*
 * Answers a request to save curve-fitting results with an error message and -1, writing nothing.
 */
#include "results/standins.h"

#include <string>

#include "model/error_log.h"

namespace {

int NotAvailable(const std::string& what) {
    VELDOErrorMessage("Function Save or Show", what + " is not available yet");
    return -1;
}

}  // namespace

int curvefittingresults_naar_file(int, int) { return NotAvailable("Saving curve-fitting results"); }
