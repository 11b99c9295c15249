/*
 * Turns the filter settings of both contacts into fractions on the wavelength grid.
 * BerekenFilterSpectra first collects percentages for each contact, from a constant or a file, and
 * then converts them in place by the role the illumination side gives that contact. The two steps
 * share the arrays in GenerationParameters, so each array must be converted exactly once.
 */
#include "optics/filters.h"

#include <algorithm>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "model/error_log.h"
#include "model/generation_parameters.h"
#include "model/input_set.h"
#include "model/interpolation.h"
#include "ui/format.h"

namespace {

// Fills the contact's filter values in percent; false when its filter file gave no usable data.
bool FilterPercentages(const ContactParameters& contact, std::vector<double>& values, const GenerationParameters& gp) {
    // No filter counts as usable: the zeros left here are later overwritten with the default of
    // the contact's role.
    if (contact.opticalFilter != 1) return true;
    if (contact.wavelengthIndependent == 1) {
        // The setting is a fraction; it is raised to percent because CalculateFilterValues
        // multiplies by 0.01.
        std::fill(values.begin(), values.end(), 100.0 * contact.filterValue);
        return true;
    }
    return ReadFilterValues(contact.filterfile, values.data(), static_cast<int>(values.size()), gp.lambda.data()) == 1;
}

}  // namespace

int CalculateFilterValues(int filterOn, int transmission, int role, double defaultValue, double* values, int count) {
    // True for a transmission at the entry and for a reflection at the far side. A 90 %
    // transmission filter thus gives 0.9 at the entry and 1 - 0.9 = 0.1 at the far side.
    const bool asGiven = (transmission == 1) == (role == FILTER_ENTRY);
    for (int i = 0; i < count; ++i) {
        if (filterOn != 1) {
            values[i] = defaultValue;
            continue;
        }
        const double fraction = 0.01 * values[i];
        // Extrapolated file values can leave the range: 104 % becomes 1.
        values[i] = std::clamp(asGiven ? fraction : 1.0 - fraction, 0.0, 1.0);
    }
    return 1;
}

int ReadFilterValues(const std::string& fileName, double* values, int count, const double* lambda) {
    std::vector<double> wavelengthsFromFile;
    std::vector<double> filterValuesFromFile;
    const int m = ReadVELDOFile(fileName, wavelengthsFromFile, filterValuesFromFile, FILEKIND_FILTER);
    if (m < 1) return 0;
    // Interpolation needs rising wavelengths. The index found is at least 1, so the entry before
    // it exists for the message.
    if (const int k = FirstNonRisingAbscissa(wavelengthsFromFile.data(), m); k > 0) {
        const auto s = static_cast<std::size_t>(k);
        VELDOErrorMessage("Filter not used",
                          ui::Format("The wavelengths of the filter file %s do not rise: line %i gives %f nm after %f "
                                     "nm.\nThe filter is not used.",
                                     fileName, k + 1, wavelengthsFromFile[s], wavelengthsFromFile[s - 1]));
        return 0;
    }
    for (int i = 0; i < count; ++i)
        LinearInterpolation(wavelengthsFromFile.data(), filterValuesFromFile.data(), m, lambda[i], values[i]);
    return 1;
}

int BerekenFilterSpectra(GenerationParameters* gp, const InputParameters* input) {
    // The count is held to the length of the wavelength grid, which ReadFilterValues reads once
    // per filter value.
    const auto n = static_cast<std::size_t>(std::clamp(gp->nlambda, 0, static_cast<int>(gp->lambda.size())));
    gp->leftFilter.assign(n, 0.0);
    gp->rightFilter.assign(n, 0.0);
    const ContactParameters& left = input->cellParas.leftContact;
    const ContactParameters& right = input->cellParas.rightContact;
    const bool leftUsable = FilterPercentages(left, gp->leftFilter, *gp);
    const bool rightUsable = FilterPercentages(right, gp->rightFilter, *gp);
    // A contact whose filter file failed is converted as a contact without filter.
    const int leftOn = leftUsable ? left.opticalFilter : 0;
    const int rightOn = rightUsable ? right.opticalFilter : 0;
    const int count = static_cast<int>(n);
    // The side must be 1 or -1, as the percentages are converted in these two branches.
    if (gp->side == 1) {
        CalculateFilterValues(rightOn, right.transmission, FILTER_ENTRY, 1.0, gp->rightFilter.data(), count);
        CalculateFilterValues(leftOn, left.transmission, FILTER_FAR, 0.0, gp->leftFilter.data(), count);
    } else if (gp->side == -1) {
        CalculateFilterValues(rightOn, right.transmission, FILTER_FAR, 0.0, gp->rightFilter.data(), count);
        CalculateFilterValues(leftOn, left.transmission, FILTER_ENTRY, 1.0, gp->leftFilter.data(), count);
    }
    // On 0 both arrays are still filled, the failed contact with its default.
    return leftUsable && rightUsable ? 1 : 0;
}
