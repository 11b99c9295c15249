// The quantum-efficiency sweep at the working point: a monochromatic probe laid over the bias
// light, one steady-state solve per wavelength from the working-point solution, the change of the
// current per probe photon stored in the current record, and the ten display quantities of a
// stored QE curve.
#pragma once

#include <string>
#include <vector>

#include "model/simulation_record.h"

struct CalculationVariables;

// 1 when the last QE sweep stopped at a solve that did not converge or began from a state that had
// not converged; 0 otherwise.
extern int QEConvergenceFailure;

// What the sweep shows on the panels; a test or a benchmark leaves them empty.
struct QEDisplay {
    // The progress text of a wavelength, for both progress lines.
    void (*progress)(const std::string& text) = nullptr;
    // The QE panel's last-curve label.
    void (*label)() = nullptr;
    // The record's curve of `k` points drawn as the QE panel's display modes say, its handle
    // stored in the record.
    void (*results)(SimulationRecord& record, int k) = nullptr;
    // The loaded measurements drawn again.
    void (*measurements)() = nullptr;
};
extern QEDisplay qeDisplay;

// The sweep over `request` (wavelengths in nm) around the working point: `cv` holds the working
// point solved under its own light, `sign` is +1 for a negative photocurrent and -1 otherwise,
// `Jwp` the working point's current density (mA/cm2). Every wavelength starts from `werkpuntcv`.
// A request of fewer than 2 or more than MAX_NUM_CALCULATION_STEPS points, a wavelength <= 0 or a
// probe power (mode 0) or photon flux (other modes) <= 0 is refused with a message, and nothing
// is computed. The probe and combined sets live only during the sweep: on every way out `cv->gp`
// is the bias set again and `cv->gpProbe` null.
void calcqe(CalculationVariables* cv, MeasurementRequest& request, int sign, double Jwp);

// Quantity codes of the QE display.
enum QEQuantity : int {
    QE_PERCENT = 0,
    QE_SQUARED = 1,
    QE_HV_TIMES_QE = 2,
    QE_HV_TIMES_QE_SQUARED = 3,
    QE_FRACTION = 5,
    QE_NORMALISED = 6,
    QE_DERIVATIVE_LAMBDA = 7,
    QE_DERIVATIVE_HV = 8,
    QE_SPECTRAL_RESPONSE = 9,
};

// The abscissae and ordinates of the first `k` points of a QE curve (`qe_as` nm, `hv_as` eV,
// `qe` %): the abscissa the photon energy when `abscissa` is 0, else the wavelength; the ordinate
// the quantity `quantity` (an unknown code shows the QE in %), its absolute value when `absolute`
// is non-zero. A curve whose largest QE is not positive normalises to 0.
void QEPlotData(const std::vector<double>& qe_as, const std::vector<double>& hv_as, const std::vector<double>& qe,
                int k, int quantity, int abscissa, int absolute, std::vector<double>& x, std::vector<double>& y);
