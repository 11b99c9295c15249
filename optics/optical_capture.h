// Optical capture tables of defect levels on the wavelength grid of a calculation.
#pragma once

struct OpticalCaptureProperties;

// Resamples the table of `record` on the calculation wavelengths `lambda` (nm, ascending, `count`
// entries): the table keeps one entry per grid wavelength within its old range (both ends
// included), with the cross section interpolated logarithmically, and `firstIndex` becomes the
// grid index of the first kept wavelength. With no grid wavelength in range the table ends empty;
// a record without a table is reset.
void InterpolateOpticalCaptureProperties(OpticalCaptureProperties* record, const double* lambda, int count);
