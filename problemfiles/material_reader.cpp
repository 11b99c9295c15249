// The material-file reader: main section, then (with the defects flag) the bulk defect blocks and
// the metastable transitions. The file is read into a copy of the layer and a fresh material
// record; the layer takes the result only when the whole file was read.
#include <cmath>
#include <memory>
#include <string>

#include "datafiles/line_reader.h"
#include "model/absorption_model.h"
#include "model/error_log.h"
#include "model/ids_cellpanel.h"
#include "model/light_settings.h"
#include "model/panels.h"
#include "model/remarks.h"
#include "optics/absorption_models.h"
#include "problemfiles/definition_internal.h"
#include "problemfiles/graded_line.h"
#include "problemfiles/material_file.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

using deffile::Reader;

struct MainState {
    int pure = 0;               // current pure material: 0 A, 1 B
    int currentSubmodel = -1;   // absorption index of the latest model line
    bool materialData = false;  // a line of the material was met
};

bool Graded(Reader& r, Profile& profile) {
    if (!GradedLineFault(r.line).empty()) return r.Refuse("a graded line that cannot be read");
    InputLineToProfile(r.line, profile);
    return true;
}

// A source line of pure A (0) or pure B (1).
void SourceLine(Reader& r, LayerAbsorption& a, int which, int layerNumber, MainState& state) {
    state.pure = which;
    int& source = which == 0 ? a.absorptionsourceA : a.absorptionsourceB;
    std::string& file = which == 0 ? a.absorptionfileA : a.absorptionfileB;
    double& A = which == 0 ? a.traditionalA_pureA : a.traditionalA_pureB;
    double& B = which == 0 ? a.traditionalB_pureA : a.traditionalB_pureB;
    if (r.HoldsAnywhere("coefficients")) {
        source = 0;
        file.clear();
    } else if (r.HoldsAnywhere("file")) {
        source = 1;
        A = B = 0.0;
    } else if (r.HoldsAnywhere("from model")) {
        source = 0;
        A = B = 0.0;
        // The model lines that follow name every submodel in use: none stays from the defaults.
        SetDefaultAbsorptionModel(&a, layerNumber, which, -1);
    }
}

// A model or value line of the model of pure A (0) or pure B (1).
bool ModelLine(Reader& r, AbsorptionModel& model, int which, double Eg, MainState& state) {
    if (r.HoldsNonFiniteNumber(r.line)) return r.Refuse(NUMBER_TOO_LARGE);
    // A word for a number that is not finite: the line is not used and is listed in the warning.
    if (HoldsNonFiniteWord(r.line)) {
        r.s.unreadable.push_back(r.line);
        return true;
    }
    model.material = which;
    if (ReadAbsorptionModelLine(r.line, &model, &state.currentSubmodel) == 1) {
        ModelParameters& sub = model.submodels[static_cast<std::size_t>(state.currentSubmodel)];
        if (sub.modelnumber >= 62 && sub.modelnumber <= 65) {
            sub.values[4] = Eg;
            model.Eg = Eg;
        }
    }
    return true;
}

// One line of the main section. `defects` is set when the line opens the defect section, `stop`
// when it ends the reading.
bool MainLine(Reader& r, LayerParameters& layer, MaterialParameters& m, MainState& state, int withThickness,
              int withDoping, int withDefects, bool& defects, bool& stop) {
    LayerAbsorption& a = m.absorption;
    auto taken = [&](bool ok) {
        state.materialData = true;
        return ok;
    };
    if (r.Begins("material name :")) {
        std::string name = deffile::TextAfterColon(r.line);
        if (name.size() > static_cast<std::size_t>(MAX_MATERIALNAME_LENGTH)) name.resize(MAX_MATERIALNAME_LENGTH);
        m.materialname = name;
        return taken(true);
    }
    if (r.Begins("d :")) return taken(withThickness == 0 || r.Real(m.d));
    if (r.Begins("Nd")) return taken(withDoping == 0 || Graded(r, m.Nd));
    if (r.Begins("Na")) return taken(withDoping == 0 || Graded(r, m.Na));
    if (r.Begins("v_th_n")) return taken(Graded(r, m.v_th_n));
    if (r.Begins("v_th_p")) return taken(Graded(r, m.v_th_p));
    if (r.Begins("v_th :")) return taken(Graded(r, m.v_th_n) && Graded(r, m.v_th_p));
    if (r.Begins("eps")) return taken(Graded(r, m.eps));
    if (r.Begins("chi")) return taken(Graded(r, m.chi));
    if (r.BeginsExact("Eg")) {
        if (!Graded(r, m.Eg)) return false;
        deffile::AbsorptionGradingFromBandGap(r, m.Eg, a.absorptiongrading);
        return taken(true);
    }
    if (r.BeginsExact("Nc")) return taken(Graded(r, m.Nc));
    if (r.BeginsExact("Nv")) return taken(Graded(r, m.Nv));
    if (r.Begins("mu_n")) return taken(Graded(r, m.mu_n));
    if (r.Begins("mu_p")) return taken(Graded(r, m.mu_p));
    if (r.Begins("Tunneling in layer")) return taken(r.Integer(m.TunnelingInLayer));
    if (r.Begins("Relative electron mass")) return taken(Graded(r, m.Massn));
    if (r.Begins("Relative hole mass")) return taken(Graded(r, m.Massp));
    if (r.Begins("K_rad")) return taken(Graded(r, m.K_rad));
    if (r.Begins("c_n_auger")) return taken(Graded(r, m.c_n_auger));
    if (r.Begins("c_p_auger")) return taken(Graded(r, m.c_p_auger));
    if (r.BeginsExact("absorption grading")) {
        if (!Graded(r, a.absorptiongrading)) return false;
        a.absorptiongrading.dependence = DEPENDENCE_COMPOSITION;
        return taken(true);
    }
    if (r.Begins("absorptionmodel pure A material (y=0)")) {
        SourceLine(r, a, 0, layer.layernumber, state);
        return taken(true);
    }
    if (r.Begins("absorption pure B material (y=1), model")) {
        SourceLine(r, a, 1, layer.layernumber, state);
        return taken(true);
    }
    if (r.BeginsExact("A :")) return taken(state.pure != 0 || r.Real(a.traditionalA_pureA));
    if (r.BeginsExact("pure B material (y=1), A :")) return taken(r.RealAfterColon(a.traditionalA_pureB));
    if (r.BeginsExact("B :")) return taken(state.pure != 0 || r.Real(a.traditionalB_pureA));
    if (r.BeginsExact("pure B material (y=1), B :")) return taken(r.RealAfterColon(a.traditionalB_pureB));
    if (r.BeginsExact("absorption model A, model :") || r.BeginsExact("absorption model A, value of parameter"))
        return taken(ModelLine(r, a.absorptionmodelA, 0, m.Eg.pureA, state));
    if (r.BeginsExact("absorption model B, model :") || r.BeginsExact("absorption model B, value of parameter"))
        return taken(ModelLine(r, a.absorptionmodelB, 1, m.Eg.pureB, state));
    if (r.BeginsExact("absorptionfile :")) {
        a.absorptionfileA = a.absorptionfileB = deffile::TextAfterColon(r.line);
        return taken(true);
    }
    if (r.BeginsExact("absorptionfile pure A material (y=0) :")) {
        a.absorptionfileA = deffile::TextAfterColon(r.line);
        return taken(true);
    }
    if (r.BeginsExact("absorption pure B material (y=1), file :")) {
        a.absorptionfileB = deffile::TextAfterColon(r.line);
        return taken(true);
    }
    if (r.Begins("srhrecombination")) {
        if (withDefects == 0)
            stop = true;
        else
            defects = true;
        return true;
    }
    return true;
}

// The defect blocks, from the line after "srhrecombination". `meta` is set when a line opening
// the metastable section ended them (it is then the current line).
bool DefectSection(Reader& r, LayerParameters& layer, bool& meta) {
    layer.srhteller = 0;
    deffile::DefectReadState state;
    deffile::OpenDefectBlocks(state);
    bool open = false;  // a block has a line read
    for (;;) {
        if (r.Next(false) < 0) {
            if (!r.atEnd()) return false;
            break;
        }
        if (r.Holds("Metastable properties")) {
            meta = true;
            break;
        }
        if (!open) {
            if (!deffile::BeginDefect(r, layer, state)) return false;
            open = true;
        }
        if (!deffile::ReadDefectLine(r, layer, state)) return false;
        if (r.Begins("next")) {
            if (!deffile::EndDefect(r, layer, state)) return false;
            open = false;
        }
    }
    if (open && !deffile::EndDefect(r, layer, state)) return false;
    return true;
}

// The metastable blocks, from the current heading line to the end of the file.
bool MetastableSection(Reader& r, LayerParameters& layer) {
    while (true) {
        const int t = deffile::BeginTransition(r, layer);
        for (;;) {
            if (r.Next(false) < 0) return r.atEnd();
            if (r.Holds("Metastable properties")) break;
            if (!deffile::ReadTransitionLine(r, layer, t)) return false;
        }
    }
}

}  // namespace

int ReadMaterialFromFile(const std::string& path, int choice, LayerParameters* layer, int withThickness, int withDoping,
                         int withDefects) {
    if (layer == nullptr) return -1;
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        VELDOErrorMessage(MATERIAL_READ_ERROR_TITLE, "The material file cannot be opened (" +
                                                         ui::GetFmtIOErrorString(ui::GetFmtIOError()) +
                                                         "); the layer was not changed.\nfile: " + path);
        return -1;
    }
    auto scratch = std::make_unique<deffile::Scratch>();
    scratch->IPV_Mode = IPV_Mode;
    scratch->Generation_Mode = Generation_Mode;
    auto work = std::make_unique<LayerParameters>(*layer);
    MaterialParameters record;
    InitialiseMaterialParameters(&record, layer->layernumber, 0);
    record.materialname.clear();
    // A thickness the file does not give (or gives unreadably) stays the layer's.
    record.d = layer->material.d;

    Reader r(file, path, *scratch);
    r.materialFile = true;
    r.laag = layer->layernumber;
    MainState state;
    bool complete = true;
    bool defects = false, stop = false, meta = false;
    while (complete && !defects && !stop) {
        if (r.Next(false) < 0) {
            complete = r.atEnd();
            break;
        }
        complete = MainLine(r, *work, record, state, withThickness, withDoping, withDefects, defects, stop);
    }
    if (complete && !state.materialData) {
        VELDOErrorMessage(MATERIAL_READ_ERROR_TITLE,
                          "The file holds no material data; the layer was not changed.\nfile: " + path);
        complete = false;
    }
    // Every absorption model carries the band gap of its material, also where the file gave no
    // model line for it, so that a save writes the coefficients a new read of it gives back.
    WriteEgInAbsorptionModel(&record.absorption.absorptionmodelA, record.Eg.pureA);
    WriteEgInAbsorptionModel(&record.absorption.absorptionmodelB, record.Eg.pureB);
    if (complete && defects) complete = DefectSection(r, *work, meta);
    if (complete && meta) complete = MetastableSection(r, *work);
    ui::CloseFile(file);
    if (!complete) return -1;

    MaterialToLayer(*work, record, choice, withThickness, withDoping, withDefects);
    *layer = std::move(*work);
    IPV_Mode = scratch->IPV_Mode;
    Generation_Mode = scratch->Generation_Mode;
    deffile::ShowTransitionControls(scratch->transitionShown);
    if (ui::PanelExists(cellpanelhandle) && ui::ControlExists(cellpanelhandle, CELLPANEL_REMARKS))
        for (const std::string& remark : scratch->remarks)
            ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_REMARKS, -1, remark);
    for (const auto& [title, text] : scratch->notes) VELDOErrorMessage(title, text);
    if (!scratch->unreadable.empty()) {
        std::string text = "These lines hold no readable number; their values were kept:";
        for (const std::string& line : scratch->unreadable) text += "\n" + line;
        text += "\nfile: " + path;
        VELDOErrorMessage(MATERIAL_WARNING_TITLE, text);
    }
    return 0;
}
