// The material-file writer.
#include <string>

#include "app/comment_header_panel.h"
#include "editor/layer_panel.h"
#include "model/directories.h"
#include "model/edit_buffers.h"
#include "model/error_log.h"
#include "optics/absorption_models.h"
#include "problemfiles/definition_internal.h"
#include "problemfiles/graded_line.h"
#include "problemfiles/material_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

using deffile::Put;

namespace {

// Saves the material of the layer panel as text. SaveMaterialInFile reads the panel into the
// shared current_layer, turns that layer into a MaterialParameters record and builds the whole
// text in memory before it writes anything. MaterialText lays down the model lines from the
// record, while the defect and transition blocks come from current_layer itself. Names of
// absorption files gathered on the way lead to warnings after the write.
const char* Named(const Profile& p, const char* y, const char* x, const char* uniform) {
    return p.dependence == DEPENDENCE_COMPOSITION ? y : p.dependence == DEPENDENCE_POSITION ? x : uniform;
}

// The text of the material part (items 2 to 8): `absorptionFiles` receives the names of the
// absorption files it names.
std::string MaterialText(const MaterialParameters& m, int withThickness, int withDoping,
                         std::vector<std::string>& absorptionFiles) {
    std::string out;
    // Appends to `out` directly, so the order of the calls below is the order of the lines in the
    // file.
    auto graded = [&](const Profile& p, const char* keyword, const char* unit, int exponent, int width, int precision) {
        out += ProfileOutputText(p, keyword, unit, exponent, width, precision);
    };
    Put(out, "material name : %s\n", m.materialname);
    // The hex escape ends at the "m" because that is no hex digit; a unit beginning with a to f
    // would be swallowed by it.
    if (withThickness == 1) Put(out, "d : %f[w9p3e2] [\xB5m]\n", m.d);
    graded(m.v_th_n, "v_th_n", "[cm/s]", 1, 10, 3);
    graded(m.v_th_p, "v_th_p", "[cm/s]", 1, 10, 3);
    graded(m.eps, "eps", "[-]", 0, 13, 6);
    graded(m.chi, "chi", "[eV]", 0, 10, 6);
    graded(m.Eg, "Eg", "[eV]", 0, 10, 6);
    graded(m.Nc, "Nc", "[/cm^3]", 1, 13, 6);
    graded(m.Nv, "Nv", "[/cm^3]", 1, 13, 6);
    graded(m.mu_n, "mu_n", "[cm^2/Vs]", 1, 13, 6);
    graded(m.mu_p, "mu_p", "[cm^2/Vs]", 1, 13, 6);
    // The doping keyword itself tells the dependence: an Nd graded over composition is written as
    // "Nd(y)", over position as "Nd(x)".
    if (withDoping == 1) {
        graded(m.Nd, Named(m.Nd, "Nd(y)", "Nd(x)", "Nd(uniform)"), "[/cm^3]", 1, 13, 6);
        graded(m.Na, Named(m.Na, "Na(y)", "Na(x)", "Na(uniform)"), "[/cm^3]", 1, 13, 6);
    }
    Put(out, "Tunneling in layer: %i (0: no tunneling, 1: with tunneling)\n", m.TunnelingInLayer);
    graded(m.Massn, "Relative electron mass", "[-]", 1, 13, 6);
    graded(m.Massp, "Relative hole mass", "[-]", 1, 13, 6);
    graded(m.K_rad, "K_rad", "[cm^3/s]", 1, 13, 6);
    graded(m.c_n_auger, "c_n_auger", "[cm^6/s]", 1, 13, 6);
    graded(m.c_p_auger, "c_p_auger", "[cm^6/s]", 1, 13, 6);
    graded(m.absorption.absorptiongrading, "absorption grading", "[nm]", 0, 8, 2);
    // Material 0 goes with the band gap of pure A, 1 with that of pure B. `name` is new in each
    // pass, so a file named by A is not listed again for B.
    for (int material : {0, 1}) {
        std::string name;
        deffile::WriteAbsorptionLines(out, m.absorption, material, name, material == 0 ? m.Eg.pureA : m.Eg.pureB);
        if (!name.empty()) absorptionFiles.push_back(name);
    }
    return out;
}

}  // namespace

// Returns -1 when the file handle, the conversion, the number check or the header fails, otherwise
// the result of writing the text.
int SaveMaterialInFile(int file, int withHeader, int choice, double y, int withThickness, int withDoping,
                       int withDefects, const std::string& materialFileName) {
    if (file < 0) return -1;
    MaterialParameters record;
    InitialiseMaterialParameters(&record, 0, 1);
    // Must come before LayerToMaterial and the defect blocks, which both take their data from
    // current_layer.
    ReadMaterialParametersFromLayerPanel(&current_layer, withDefects);
    // The record and the text first: a save that cannot be made asks nothing of the user.
    if (LayerToMaterial(current_layer, record, choice, y, withThickness, withDoping, withDefects, materialFileName) < 0)
        return -1;
    // The coefficients of the compatibility lines are those a read of the model lines gives back:
    // every model with the band gap of its material.
    WriteEgInAbsorptionModel(&record.absorption.absorptionmodelA, record.Eg.pureA);
    WriteEgInAbsorptionModel(&record.absorption.absorptionmodelB, record.Eg.pureB);

    // Stands before the first formatted line and is asked after the last one, so that model lines
    // and blocks are both covered.
    deffile::NonFiniteWatch watch;
    std::vector<std::string> absorptionFiles;
    std::string text = MaterialText(record, withThickness, withDoping, absorptionFiles);
    if (withDefects == 1) {
        deffile::WriteDefectBlocks(text, current_layer, true);
        deffile::WriteTransitionBlocks(text, current_layer, true);
    }
    // Nothing has gone into the file at this point, so a refused save leaves no partial text in
    // it.
    if (watch.seen()) {
        VELDOErrorMessage(MATERIAL_SAVE_ERROR_TITLE, watch.Refusal("material file"));
        return -1;
    }
    if (withHeader == 1 && WriteCommentLinesInFile(file, "Material parameters file") < 0) return -1;
    const int written = deffile::WriteInLines(file, text);
    // A missing absorption file leads to a warning; the text is already written and the return
    // value stays the same.
    for (const std::string& name : absorptionFiles)
        if (deffile::MissingFromDirectory(VELDO_ABSORPTION_DIRECTORY, name))
            ui::MessagePopup("Warning !",
                             "The absorptionfile  '" + name +
                                 "', used in this material is not saved yet in the folder [current "
                                 "VELDO-directory]\\absorption\\. \nPlease save this file in this folder. Otherwise, "
                                 "opening this material-file '" +
                                 materialFileName + "' in the future will cause an error.");
    return written;
}
