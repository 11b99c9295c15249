/*
 * Tabulates the absorption of a graded layer against wavelength for a series of compositions y in
 * steps of 0.1, and renders that table as tab-separated text. The two end columns are determined
 * directly from the layer's absorption, and the columns between them are interpolated from those
 * two. The text routine chooses the wavelengths, has the columns computed first and writes its
 * header only when that succeeds.
 */
#include "optics/graded_absorption.h"

#include <cstddef>

#include "model/directories.h"
#include "model/file_stamp.h"
#include "model/layer.h"
#include "optics/layer_alpha.h"
#include "ui/format.h"

// The wavelengths are input and set the length of every column. Returns 0 with alpha in 1/cm, or
// -1 with all columns zero, so a failure at one end leaves no half-filled table.
int GradedAbsorption(LayerParameters& layer, std::vector<double>& lambda,
                     std::array<std::vector<double>, GRADED_ABSORPTION_COMPOSITIONS>& alpha) {
    const int n = static_cast<int>(lambda.size());
    for (auto& a : alpha) a.assign(lambda.size(), 0.0);
    LayerAbsorption& absorption = layer.material.absorption;
    constexpr std::size_t last = GRADED_ABSORPTION_COMPOSITIONS - 1;
    // Everything in 1/m first (a model gives 1/m whatever the display asks for, and the
    // interpolation takes a model's values from the model itself), then all columns in 1/cm.
    if (DetermineLayerAlpha(absorption, lambda.data(), alpha[0].data(), n, 0, 0) < 0 ||
        DetermineLayerAlpha(absorption, lambda.data(), alpha[last].data(), n, 1, 0) < 0) {
        for (auto& a : alpha) a.assign(lambda.size(), 0.0);
        return -1;
    }
    // Both end columns must be complete and still in 1/m here, since each interpolation reads
    // them. Column i stands for y = i x 0.1, so column 3 is y = 0.3.
    for (std::size_t i = 1; i < last; ++i)
        InterpolateAlpha(layer.material, layer.composition.law, absorption, lambda.data(), alpha[i].data(), n,
                         lambda.data(), alpha[0].data(), n, lambda.data(), alpha[last].data(), n,
                         static_cast<double>(i) * 0.1);
    constexpr double perCentimetre = 0.01;
    // Converted only after the last interpolation, and once per column, ends included: 1e6 1/m
    // becomes 1e4 1/cm.
    for (auto& a : alpha)
        for (double& v : a) v *= perCentimetre;
    return 0;
}

std::vector<std::string> GradedAbsorptionTableLines(LayerParameters& layer, double lambdaMin, double lambdaMax,
                                                    const std::string& definitionFile) {
    std::vector<double> lambda(GRADED_ABSORPTION_TABLE_ROWS);
    // Evenly spaced with both limits included: the first row is lambdaMin and the last lambdaMax.
    for (int i = 0; i < GRADED_ABSORPTION_TABLE_ROWS; ++i)
        lambda[static_cast<std::size_t>(i)] =
            lambdaMin + i * (lambdaMax - lambdaMin) / (GRADED_ABSORPTION_TABLE_ROWS - 1);
    std::array<std::vector<double>, GRADED_ABSORPTION_COMPOSITIONS> alpha;
    // An empty result tells the caller that the absorption could not be determined.
    if (GradedAbsorption(layer, lambda, alpha) < 0) return {};

    std::vector<std::string> lines;
    lines.push_back(VERSION);
    lines.emplace_back(" Overview of graded absorption constants");
    lines.emplace_back("problem definition file :\t");
    lines.push_back(definitionFile);
    // Preset to 0 so that the line below prints defined values even if a call leaves them
    // unwritten.
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    GetVELDOFileDate(definitionFile, &month, &day, &year);
    GetVELDOFileTime(definitionFile, &hours, &minutes, &seconds);
    lines.push_back(ui::Format("%s<last saved: \t%i-%i-%i\tat\t%i:%i:%i", day, month, year, hours, minutes, seconds));
    lines.emplace_back();
    std::string head = "lambda(nm)";
    for (int i = 0; i < GRADED_ABSORPTION_COMPOSITIONS; ++i) head += "\talpha (1/cm)";
    lines.push_back(head);
    lines.emplace_back();
    std::string compositions = "composition y";
    // Uses the same i x 0.1 as the interpolation, so each heading matches the column beneath it.
    for (int i = 0; i < GRADED_ABSORPTION_COMPOSITIONS; ++i)
        compositions += ui::Format("%s<\t%f[w3p1]", static_cast<double>(i) * 0.1);
    lines.push_back(compositions);
    for (std::size_t k = 0; k < lambda.size(); ++k) {
        std::string row = ui::Format("%s<%f[w9p2]", lambda[k]);
        for (const auto& a : alpha) row += ui::Format("%s<\t%f[w12p4e2]", a[k]);
        lines.push_back(row);
    }
    return lines;
}
