// Optical capture cross sections of defect levels: the tables of the levels of an input set, read
// from optical-capture files or computed from the model, and their resampling on the wavelength
// grid of a calculation.
#pragma once

struct InputParameters;
struct OpticalCaptureProperties;

// Points of a model table.
inline constexpr int OPTICAL_CAPTURE_MODEL_POINTS = 50;
// hc in eV nm: the photon energy of a wavelength.
inline constexpr double PHOTON_ENERGY_NM = 1239.977;

// Fills the hole and electron records of every level of every defect of every layer of `input`.
// With the optical capture switch (IPV_Mode) at 1, a record in use gets its table from its file,
// or from the model with the threshold of the level's depth above the valence band (holes) or
// below the conduction band (electrons), the band gap and densities of states taken at the left
// edge of the layer and the temperature of the working point `wp`. Every other record is reset.
void ReadOpticalCaptureParameters(InputParameters* input);

// The record's table from its optical-capture file (wavelength in nm, cross section in m2 per data
// line). A file that cannot be read, holds no data line or whose wavelengths do not rise strictly
// leaves the table empty (reported).
void ReadOpticalCaptureParametersFromFile(OpticalCaptureProperties* record);

// The record's table from the model for the threshold energy Eth (eV): 50 wavelengths in equal
// steps from hc/Emax to the threshold wavelength hc/Eth with the cross section
// 9.3e-21 Eeff^2 / (n mEff) (t - 1)^1.5 / (Eth t^3), t = hc / (lambda Eth) (m2). A threshold above
// Emax, or a threshold or Emax that is not a positive number, gives an empty table. The band gap
// Eg cancels from the model.
void ReadOpticalCaptureParametersFromModel(double Eg, double Eth, OpticalCaptureProperties* record);
