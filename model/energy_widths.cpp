/*
 * Words the warning for a width replaced by a bound; the replacing is left to the caller.
 */
#include "model/energy_widths.h"

#include <cstdio>

std::string EnergyDistributionWidthNote(const char* kind, double value, double bound) {
    char text[256];
    // Text beyond 255 characters is cut.
    std::snprintf(text, sizeof text,
                  "The width of a %s energy distribution should lie between 0 and 1e30 characteristic energies; "
                  "%g is taken as %g.",
                  kind, value, bound);
    return text;
}
