// Conversion between a layer and the material record of a material file, and the interpolated
// absorption file of the alloy at one composition.
#include <string>
#include <vector>

#include "datafiles/datafile.h"
#include "datafiles/paths.h"
#include "grading/laws.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/layer_absorption.h"
#include "optics/layer_alpha.h"
#include "problemfiles/definition_internal.h"
#include "problemfiles/material_file.h"
#include "ui/atomic_file.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

// The graded properties of a material, in the order both directions treat them.
using ProfileField = Profile MaterialParameters::*;
// The doping and the absorption grading are left out on purpose: LayerToMaterial copies the first
// only on request and the second last of all. MaterialToLayer has its own list of the same
// properties in another order, so a new property goes into both.
constexpr ProfileField kCommon[] = {
    &MaterialParameters::chi,       &MaterialParameters::Eg,       &MaterialParameters::eps,
    &MaterialParameters::Nc,        &MaterialParameters::Nv,       &MaterialParameters::mu_n,
    &MaterialParameters::mu_p,      &MaterialParameters::Massn,    &MaterialParameters::Massp,
    &MaterialParameters::K_rad,     &MaterialParameters::v_th_n,   &MaterialParameters::v_th_p,
    &MaterialParameters::c_n_auger, &MaterialParameters::c_p_auger};

// The data lines of a pure material's absorption file, or the model's table size; -1 or 0 when
// the file gives no spectrum.
int PurePoints(const LayerAbsorption& a, int which) {
    const int source = which == 0 ? a.absorptionsourceA : a.absorptionsourceB;
    // Any source other than a file counts as a model here, as in SourceLine.
    if (source != 1) return MODEL_TABLE_POINTS;
    return CountLinesInFile(which == 0 ? a.absorptionfileA : a.absorptionfileB, FILEKIND_ABSORPTION);
}

// One heading line of the interpolated file, telling where the spectrum of a pure material came
// from: the file name, or the two constants.
std::string SourceLine(const LayerAbsorption& a, int which) {
    const bool file = (which == 0 ? a.absorptionsourceA : a.absorptionsourceB) == 1;
    const char* name = which == 0 ? "A" : "B";
    if (file)
        return ui::Format("%s<Material %s (from file):\t%s", name, which == 0 ? a.absorptionfileA : a.absorptionfileB);
    return ui::Format("%s<Material %s (from model):\tA=%f\tB=%f", name,
                      which == 0 ? a.traditionalA_pureA : a.traditionalA_pureB,
                      which == 0 ? a.traditionalB_pureA : a.traditionalB_pureB);
}

// The absorption of pure A (0) or pure B (1): coefficients, source, file and model.
void CopyPureAbsorption(LayerAbsorption& to, const LayerAbsorption& from, int which) {
    if (which == 0) {
        to.traditionalA_pureA = from.traditionalA_pureA;
        to.traditionalB_pureA = from.traditionalB_pureA;
        to.absorptionsourceA = from.absorptionsourceA;
        to.absorptionfileA = from.absorptionfileA;
        to.absorptionmodelA = from.absorptionmodelA;
    } else {
        to.traditionalA_pureB = from.traditionalA_pureB;
        to.traditionalB_pureB = from.traditionalB_pureB;
        to.absorptionsourceB = from.absorptionsourceB;
        to.absorptionfileB = from.absorptionfileB;
        to.absorptionmodelB = from.absorptionmodelB;
    }
}

void RefuseInterpolation(const std::string& why, const std::string& materialFileName) {
    VELDOErrorMessage(MATERIAL_SAVE_ERROR_TITLE, "The absorption of the alloy cannot be interpolated: " + why +
                                                     "; nothing was saved.\nmaterial file: " + materialFileName);
}

// Writes the interpolated absorption file of the alloy at y and points both sources of the
// material at it. Returns 0, or -1 after a message (the material unchanged).
int WriteInterpolatedAbsorption(MaterialParameters& material, double y, const std::string& materialFileName) {
    // The spectra are built from a copy, so the material itself stays untouched until the file is
    // written.
    LayerAbsorption work;
    CopyAbsorption(work, material.absorption);
    const int nA = PurePoints(work, 0);
    const int nB = PurePoints(work, 1);
    // Has to come before the tables are made: a negative count turned into a size would be huge,
    // and the first element of each table is set right after. When both files are empty the
    // message names A.
    if (nA < 1 || nB < 1) {
        RefuseInterpolation(ui::Format("%s<the absorption file of pure %s holds no data line", nA < 1 ? "A" : "B"),
                            materialFileName);
        return -1;
    }
    std::vector<double> lambdaA(static_cast<std::size_t>(nA)), alphaA(static_cast<std::size_t>(nA));
    std::vector<double> lambdaB(static_cast<std::size_t>(nB)), alphaB(static_cast<std::size_t>(nB));
    lambdaA[0] = EMPTY_TABLE_WAVELENGTH;
    lambdaB[0] = EMPTY_TABLE_WAVELENGTH;
    if (DetermineLayerAlpha(work, lambdaA.data(), alphaA.data(), nA, 0, 0) < 0 ||
        DetermineLayerAlpha(work, lambdaB.data(), alphaB.data(), nB, 1, 0) < 0) {
        RefuseInterpolation("the spectrum of a pure material cannot be built", materialFileName);
        return -1;
    }
    // Table slots a file did not fill carry the empty-slot wavelength: they are not part of the grid.
    auto used = [](const std::vector<double>& lambda) {
        // Counts the filled slots from the start and stops at the first empty one, so slots behind
        // a gap do not count.
        std::size_t n = 0;
        while (n < lambda.size() && lambda[n] < EMPTY_TABLE_MARK) ++n;
        return n;
    };
    const std::size_t usedA = used(lambdaA), usedB = used(lambdaB);
    std::vector<double> lambda;
    lambda.reserve(usedA + usedB);
    std::size_t i = 0, j = 0;
    // Merges the two grids into one, which needs both in rising order. 300, 400, 500 and 350, 400
    // give 300, 350, 400, 500: a wavelength found in both is taken once.
    while (i < usedA || j < usedB) {
        // The index tests stand first in each condition, so that a table already used up is not
        // read beyond its end.
        if (j >= usedB || (i < usedA && lambdaA[i] < lambdaB[j])) {
            lambda.push_back(lambdaA[i++]);
        } else if (i >= usedA || lambdaB[j] < lambdaA[i]) {
            lambda.push_back(lambdaB[j++]);
        } else {
            lambda.push_back(lambdaA[i]);
            ++i;
            ++j;
        }
    }
    std::vector<double> alpha(lambda.size());
    // The used counts are passed and not the table sizes, so the empty slots take no part. The
    // result has one value for each wavelength of the merged grid.
    InterpolateAlpha(material, LAW_UNIFORM_Y, work, lambda.data(), alpha.data(), static_cast<int>(lambda.size()),
                     lambdaA.data(), alphaA.data(), static_cast<int>(usedA), lambdaB.data(), alphaB.data(),
                     static_cast<int>(usedB), y);

    const std::string name = InterpolatedAbsorptionFileName(materialFileName);
    std::string text;
    // The heading lines begin with ">", the data lines with a number. The whole text is put
    // together before the file is opened.
    text += ">Absorption characteristics calculated from file:\n";
    text += ">File made for material saving in VELDO\n";
    text += ">Material file:\t" + materialFileName + "\n";
    text += ui::Format("%s<Interpolation between materials A and B with y=%f\n", y);
    text += SourceLine(work, 0) + "\n";
    text += SourceLine(work, 1) + "\n";
    text += ">\n";
    text += ">wavelength (nm)\t absorption (1/cm)\n";
    // The factor 0.01 turns 1/m into the 1/cm of the heading: 1e7 becomes 1e5.
    for (std::size_t k = 0; k < lambda.size(); ++k)
        text += ui::Format("%s<%f[w14p6]\t%f[w13p6e2]\n", lambda[k], alpha[k] * 0.01);

    const std::string path = ui::MakePathname(VELDO_ABSORPTION_DIRECTORY, name);
    ui::AtomicFile file;
    if (file.Open(path) < 0) {
        VELDOErrorMessage(MATERIAL_SAVE_ERROR_TITLE, "The interpolated absorption file cannot be created (" +
                                                         file.error() + "); nothing was saved.\nfile: " + path);
        return -1;
    }
    std::size_t begin = 0;
    while (begin < text.size() && !file.failed()) {
        // Writes one line at a time, line end included. The text has to end with a line end:
        // without one the search would give npos, adding 1 would wrap it to 0, and the loop would
        // start over.
        const std::size_t end = text.find('\n', begin) + 1;
        file.Write(text.substr(begin, end - begin));
        begin = end;
    }
    // A failed write only ends the loop above; the message comes from here, through the result of
    // Commit.
    if (file.Commit() < 0) {
        VELDOErrorMessage(MATERIAL_SAVE_ERROR_TITLE, "The interpolated absorption file could not be written (" +
                                                         file.error() + "); nothing was saved.\nfile: " + path);
        return -1;
    }
    // Reached only after the file is in place. Both ends now name the same file, so the material
    // has one absorption whatever the composition.
    LayerAbsorption& a = material.absorption;
    a.absorptionsourceA = a.absorptionsourceB = 1;
    a.absorptionfileA = a.absorptionfileB = name;
    return 0;
}

}  // namespace

// The extension of the material file is kept: "a.mat" gives "a.mat.abs".
std::string InterpolatedAbsorptionFileName(const std::string& materialFileName) { return materialFileName + ".abs"; }

// Copies a profile and, for a single material, makes it uniform at pure A, at pure B or at the
// composition y; any other choice is a plain copy. For the alpha interpolation law the absorption
// has to follow as well, which needs the material; without one only the profile changes. Returns
// -1 only when the interpolated file could not be made.
int CopyProfileAndSetUniformity(const Profile& source, Profile& destination, int choice, double y,
                                MaterialParameters* material, const std::string& materialFileName) {
    CopyProfile(destination, source, 1.0);
    // Taken from the source, since the law of the destination is overwritten below.
    const bool alphaInterpolation = source.law == LAW_ALPHA_INTERPOLATION;
    if (choice == MATERIAL_PURE_A || choice == MATERIAL_PURE_B) {
        const bool toA = choice == MATERIAL_PURE_A;
        destination.law = LAW_UNIFORM;
        const double v = toA ? destination.pureA : destination.pureB;
        // All four values get the chosen one: with 1.0 at A and 1.7 at B, pure B sets each of them
        // to 1.7.
        destination.pureA = destination.pureB = destination.left = destination.right = v;
        if (alphaInterpolation && material != nullptr) {
            LayerAbsorption& a = material->absorption;
            if (toA) {
                // The end that was not chosen takes over the constants, file and source of the
                // chosen one, so both ends agree.
                a.traditionalA_pureB = a.traditionalA_pureA;
                a.traditionalB_pureB = a.traditionalB_pureA;
                a.absorptionfileB = a.absorptionfileA;
                a.absorptionsourceB = a.absorptionsourceA;
            } else {
                a.traditionalA_pureA = a.traditionalA_pureB;
                a.traditionalB_pureA = a.traditionalB_pureB;
                a.absorptionfileA = a.absorptionfileB;
                a.absorptionsourceA = a.absorptionsourceB;
            }
        }
    } else if (choice == MATERIAL_PURE_Y) {
        destination.law = LAW_UNIFORM;
        if (!alphaInterpolation) {
            // The law is evaluated for a single point, hence the arrays of one element, and on a
            // copy, so the source stays as it is.
            Profile at = source;
            const double x[1] = {y};
            double v[1] = {0.0};
            interpolation(at, x, v, 0, 1);
            destination.pureA = destination.pureB = destination.left = destination.right = v[0];
        } else if (material != nullptr) {
            // Here the grading values stay as copied. What changes is the absorption, which
            // becomes a file made for y.
            return WriteInterpolatedAbsorption(*material, y, materialFileName);
        }
    }
    return 0;
}

// Brings a profile of a material file into a layer. Pure A or pure B replaces only its own end, so
// a layer can be put together from two files; any other choice replaces the whole profile.
void CopyLimitedProfile(const Profile& source, Profile& destination, int choice) {
    if (choice == MATERIAL_PURE_A || choice == MATERIAL_PURE_B) {
        if (choice == MATERIAL_PURE_A)
            destination.pureA = source.pureA;
        else
            destination.pureB = source.pureB;
        // A uniform law has no use for two different ends, so it becomes linear. A layer uniform
        // at 1.1 that takes 1.7 for pure B then runs from 1.1 to 1.7.
        if (destination.law == LAW_UNIFORM) destination.law = LAW_LINEAR;
        return;
    }
    CopyProfile(destination, source, 1.0);
}

// Fills the material record to be saved from a layer, made uniform according to choice. Thickness
// and doping are copied only on request and otherwise stay as the record had them. Returns -1 when
// the interpolated absorption file could not be made.
int LayerToMaterial(const LayerParameters& layer, MaterialParameters& material, int choice, double y, int withThickness,
                    int withDoping, int withDefects, const std::string& materialFileName) {
    (void)withDefects;  // the defect sections are written from the layer
    const MaterialParameters& m = layer.material;
    material.materialname = m.materialname;
    material.materialchoice = choice;
    for (ProfileField f : kCommon) CopyProfileAndSetUniformity(m.*f, material.*f, choice, y);
    if (withThickness == 1) material.d = m.d;
    if (withDoping == 1) {
        CopyProfileAndSetUniformity(m.Nd, material.Nd, choice, y);
        CopyProfileAndSetUniformity(m.Na, material.Na, choice, y);
    }
    material.TunnelingInLayer = m.TunnelingInLayer;
    // The absorption is copied whole, both ends included; the step below then settles it for the
    // choice made.
    CopyAbsorption(material.absorption, m.absorption);
    // Last: the interpolation reads the material's band gap as made uniform above.
    MaterialParameters result = material;
    if (CopyProfileAndSetUniformity(m.absorption.absorptiongrading, result.absorption.absorptiongrading, choice, y,
                                    &result, materialFileName) < 0)
        return -1;
    material = std::move(result);
    return 0;
}

// The way back: puts a material that was read into a layer. With pure A or pure B only that end of
// the layer is replaced, so the other material of the layer stays as it was.
void MaterialToLayer(LayerParameters& layer, const MaterialParameters& material, int choice, int withThickness,
                     int withDoping, int withDefects) {
    (void)withDefects;  // the reader has written the defects into the layer already
    MaterialParameters& m = layer.material;
    constexpr ProfileField kOrder[] = {
        &MaterialParameters::chi,    &MaterialParameters::Eg,        &MaterialParameters::eps,
        &MaterialParameters::Nc,     &MaterialParameters::Nv,        &MaterialParameters::mu_n,
        &MaterialParameters::mu_p,   &MaterialParameters::Massn,     &MaterialParameters::Massp,
        &MaterialParameters::K_rad,  &MaterialParameters::c_n_auger, &MaterialParameters::c_p_auger,
        &MaterialParameters::v_th_n, &MaterialParameters::v_th_p};
    for (ProfileField f : kOrder) CopyLimitedProfile(material.*f, m.*f, choice);
    m.TunnelingInLayer = material.TunnelingInLayer;
    CopyLimitedProfile(material.absorption.absorptiongrading, m.absorption.absorptiongrading, choice);
    // Each end is skipped only when the other pure material was chosen, so every other choice
    // copies both. Unlike the profiles, an end is taken over whole, with its model.
    if (choice != MATERIAL_PURE_A) CopyPureAbsorption(m.absorption, material.absorption, 1);
    if (choice != MATERIAL_PURE_B) CopyPureAbsorption(m.absorption, material.absorption, 0);
    if (withThickness != 0) m.d = material.d;
    if (withDoping != 0) {
        CopyLimitedProfile(material.Nd, m.Nd, choice);
        CopyLimitedProfile(material.Na, m.Na, choice);
    }
    // A file without a material name keeps the layer's names.
    std::string name = material.materialname.substr(0, material.materialname.find_first_of("\r\n"));
    // The name has already been cut at its first line end above; now it is held to the allowed
    // length.
    if (name.size() > static_cast<std::size_t>(MAX_MATERIALNAME_LENGTH)) name.resize(MAX_MATERIALNAME_LENGTH);
    if (!name.empty()) {
        layer.name = name;
        m.materialname = name;
    }
}
