// The optical filters of the two contacts on the wavelength grid of an illumination: the entry
// transmission of the contact the light comes through and the reflection of the opposite
// contact back into the cell.
#pragma once

#include <string>

struct GenerationParameters;
struct InputParameters;

// Roles of a contact's filter for the light.
enum FilterRole {
    FILTER_ENTRY = 0,  // the light enters through this contact: transmission, 1 without filter
    FILTER_FAR = 1,    // the opposite contact: reflection back into the cell, 0 without filter
};

// Fills `leftFilter` and `rightFilter` of `gp` (nlambda fractions each, on `gp->lambda`) from the
// filter settings of the two contacts of `input` for the illumination side `gp->side`: with the
// light from the right (+1) `rightFilter` is the entry transmission and `leftFilter` the far
// reflection, from the left (-1) the other way round. A filter file that gives no usable data
// leaves its contact at the default of its role (reported by the reader); the other contact is
// still filled. Returns 1, or 0 when a filter file gave no usable data.
int BerekenFilterSpectra(GenerationParameters* gp, const InputParameters* input);

// The filter file's values (percent) at the `count` wavelengths `lambda` (nm) into `values`,
// interpolated linearly and extrapolated from the two end lines outside the file's range.
// Returns 1, or 0 when the file gives no data line or its wavelengths do not rise strictly
// (reported, naming the file; `values` then unchanged).
int ReadFilterValues(const std::string& fileName, double* values, int count, const double* lambda);

// Turns `count` filter values from percent into the fractions of `role`: a filter that is not on
// (filterOn other than 1) gives `defaultValue` everywhere; a transmission in the entry role or a
// reflection in the far role is taken as it is, the other two as 1 minus the value (a lossless
// filter). Each fraction is kept within 0 and 1. Returns 1.
int CalculateFilterValues(int filterOn, int transmission, int role, double defaultValue, double* values, int count);
