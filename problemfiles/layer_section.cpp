// The layer section of a definition file: name, thickness, graded material properties, the
// tunnelling switch and the absorption of pure A and pure B.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>

#include "model/absorption_model.h"
#include "model/capacities.h"
#include "model/directories.h"
#include "optics/absorption_models.h"
#include "problemfiles/definition_file.h"
#include "problemfiles/definition_internal.h"
#include "problemfiles/graded_line.h"
#include "problemfiles/material_file.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace deffile {

namespace {

// Photon energy times wavelength, eV nm: the cut-off wavelength of a band gap.
constexpr double kEnergyWavelength = 1239.977;
// At most this many characters of a model line's text after its colon are looked at.
constexpr std::size_t kModelTextLength = 67;

// A graded line into the profile; a line the graded-line reader would refuse fails the read.
bool Graded(Reader& r, Profile& profile) {
    // The fault is asked for first because InputLineToProfile reports a refused line with a
    // message of its own. Here the refusal goes through the reader instead, and the result of the
    // call below needs no test, since the line has already passed.
    const std::string fault = GradedLineFault(r.line);
    if (!fault.empty()) return r.Refuse("a graded line that cannot be read");
    InputLineToProfile(r.line, profile);
    return true;
}

// A line whose value is a word for a number that is not finite ("inf", "nan") is not used: its
// fields keep their values and the line is listed in the reader's warning.
bool NotReadable(Reader& r) {
    // True lets the read go on, so a caller can return this result directly.
    r.s.unreadable.push_back(r.line);
    return true;
}

// The coefficient lines: A (which 0) or B (which 1) of one material into its coefficients and its
// submodel 63.
void Coefficient(LayerAbsorption& a, int material, int which, double v, double Eg, LayerReadState& state, bool batch) {
    AbsorptionModel& model = material == 0 ? a.absorptionmodelA : a.absorptionmodelB;
    double& target = material == 0 ? (which == 0 ? a.traditionalA_pureA : a.traditionalB_pureA)
                                   : (which == 0 ? a.traditionalA_pureB : a.traditionalB_pureB);
    // Stored before the band gap is looked at, so the constants are kept even when the submodel
    // cannot be formed from them.
    target = v;
    if (batch) return;  // a batch cell keeps the constants only
    // Without a positive band gap the square-root law has no parameters to take the constants.
    if (!(Eg > 0.0) || !std::isfinite(Eg)) return;
    model.material = material;
    model.Eg = Eg;
    // 63 is a model number; the submodels are held by index, so it has to be converted before use.
    const int index = AbsorptionModelNumberToAbsorptionIndex(63);
    ModelParameters& sub = model.submodels[static_cast<std::size_t>(index)];
    // The band gap is worked into the parameters and 0.01 turns 1/m into 1/cm. With Eg = 1.44 eV
    // (root 1.2), A = 1e6 gives 0.01 * 1e6 * 1.2 = 12000 and B = 1e6 gives 0.01 * 1e6 / 1.2 =
    // 8333.3.
    sub.values[static_cast<std::size_t>(which)] = which == 0 ? 0.01 * v * std::sqrt(Eg) : 0.01 * v / std::sqrt(Eg);
    // Slot 4 holds the band gap of this submodel; ModelLine fills the same slot for models 62 and
    // 63.
    sub.values[4] = Eg;
    // Model value lines that follow start from this submodel, as ModelLine hands the index on to
    // the line reader.
    state.currentSubmodel = index;
}

// A model line or a value line of a material's model.
void ModelLine(Reader& r, AbsorptionModel& model, double Eg, LayerReadState& state) {
    // The cut is made on a copy, so r.line stays whole for messages. In "absorption model A, model
    // :" the colon is at index 26, so at most 26 + 1 + 67 = 94 characters are kept.
    std::string line = r.line;
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && line.size() > colon + 1 + kModelTextLength)
        line.resize(colon + 1 + kModelTextLength);
    const int result = ReadAbsorptionModelLine(line, &model, &state.currentSubmodel);
    // currentSubmodel is -1 until a submodel is chosen, so it is used as an index only after this
    // result. Models 62 and 63 then take the layer's band gap in slot 4 in place of what the slot
    // held. It is the gap read so far, which is why the "Eg" line has to stand before the model
    // lines.
    if (result == 1) {
        const int number = model.submodels[static_cast<std::size_t>(state.currentSubmodel)].modelnumber;
        if (number == 62 || number == 63)
            model.submodels[static_cast<std::size_t>(state.currentSubmodel)].values[4] = Eg;
    }
}

// A source line of one material (0 A, 1 B) or of both (2).
void SourceLine(Reader& r, LayerParameters& layer, int material, LayerReadState& state) {
    LayerAbsorption& a = layer.material.absorption;
    // Remembered for the bare "A :" and "B :" lines that follow, which do not say themselves which
    // material they belong to.
    state.selectedMaterial = material;
    auto setSource = [&](int source) {
        // The tests are written as "not the other one" so that material 2 passes both and sets A
        // and B alike; 0 reaches A only and 1 reaches B only.
        if (material != 1) a.absorptionsourceA = source;
        if (material != 0) a.absorptionsourceB = source;
    };
    auto clearFiles = [&] {
        if (material != 1) a.absorptionfileA.clear();
        if (material != 0) a.absorptionfileB.clear();
    };
    // WriteAbsorptionLines writes two source lines for a model: "coefficients" first and "from
    // model" after the constants. A full read acts on both, so the second sets up the model anew
    // before its own lines arrive. A batch read skips the second and stays with the constants.
    if (r.HoldsAnywhere("coefficients")) {
        setSource(0);
        clearFiles();
        if (!r.batch) SetDefaultAbsorptionModel(&a, layer.layernumber, material, 63);
    } else if (r.HoldsAnywhere("file")) {
        setSource(1);
        // With a file as the source the constants are set to zero, for the materials this line
        // speaks of only.
        if (material != 1) a.traditionalA_pureA = a.traditionalB_pureA = 0.0;
        if (material != 0) a.traditionalA_pureB = a.traditionalB_pureB = 0.0;
    } else if (r.HoldsAnywhere("from model") && !r.batch) {
        setSource(0);
        clearFiles();
        SetDefaultAbsorptionModel(&a, layer.layernumber, material, -1);
    }
}

}  // namespace

// Gives an empty text both when the line has no colon and when only blanks follow it; blanks at
// the end of the text stay.
std::string TextAfterColon(const std::string& line) {
    // The first colon counts, so one inside the value survives: "Grading file: c:\a.grd" gives
    // "c:\a.grd".
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return {};
    const std::size_t begin = line.find_first_not_of(" \t", colon + 1);
    return begin == std::string::npos ? std::string() : line.substr(begin);
}

std::string FileNamePart(const std::string& path) {
    std::string drive, directory, file;
    ui::SplitPath(path, drive, directory, file);
    return file;
}

bool MissingFromDirectory(const std::string& directory, const std::string& bareName) {
    // Only these three results count as missing. With any other result of the check the file is
    // taken as present and no warning follows.
    const int check = CheckFileOpens(ui::MakePathname(directory, bareName));
    return check == FILE_CHECK_NOT_FOUND || check == FILE_CHECK_GENERAL_ERROR || check == FILE_CHECK_ACCESS_DENIED;
}

// Sets the cut-off wavelength at pure A and pure B from the band gaps; a gap of 1.25 eV gives
// 1239.977 / 1.25 = 991.98 nm. Only these two values of the grading change, its law and the others
// stay. An end without a usable gap keeps its wavelength and is named in one note for the layer,
// and the read goes on.
void AbsorptionGradingFromBandGap(Reader& r, const Profile& Eg, Profile& grading) {
    std::string gaps, kept;
    for (const auto& [gap, end, name] :
         {std::tuple{Eg.pureA, &grading.pureA, "pure A"}, std::tuple{Eg.pureB, &grading.pureB, "pure B"}}) {
        // A NaN fails the first test already. An infinite gap would pass it and give a wavelength
        // of 0, so it needs the second.
        if (gap > 0.0 && std::isfinite(gap)) {
            *end = kEnergyWavelength / gap;
            continue;
        }
        // Chosen before gaps grows, so that both texts are joined in the same way: nothing before
        // the first entry, " and " before the second.
        const char* joint = gaps.empty() ? "" : " and ";
        gaps += ui::Format("%s<%s%s (%f eV)", joint, name, gap);
        kept += ui::Format("%s<%s%f[p2] nm", joint, *end);
    }
    // Both ends were usable, so there is nothing to note.
    if (gaps.empty()) return;
    r.s.notes.emplace_back(r.materialFile ? MATERIAL_WARNING_TITLE : DEFINITION_WARNING_TITLE,
                           ui::Format("%s<The band gap of layer %i is not a positive number for %s: the absorption "
                                      "grading keeps its cut-off wavelength there (%s).\nline: %s\nfile: %s",
                                      r.laag + 1, gaps, kept, r.line, r.path()));
}

void BeginLayer(LayerReadState& state) {
    // No submodel is chosen yet. Without this a value line could start from the index left by the
    // layer before.
    state.currentSubmodel = -1;
    // A grading file name is taken only after a composition line of the same layer.
    state.gradingFileArmed = false;
}

// Handles one line of the layer block. The keywords are tested in turn as beginnings of the line
// and the first match ends the search, so a new keyword that begins like another one needs its
// place chosen with care. False means that the read failed; an unknown line is passed over with
// true.
bool ReadLayerLine(Reader& r, LayerParameters& layer, LayerReadState& state) {
    MaterialParameters& m = layer.material;
    LayerAbsorption& a = m.absorption;
    // The gaps as they stand before this line. The coefficient and model lines below use them, so
    // they rely on an "Eg" line read earlier; WriteLayerSection writes it ahead of them.
    const double EgA = m.Eg.pureA;
    const double EgB = m.Eg.pureB;

    if (r.Begins("name")) {
        std::string name = TextAfterColon(r.line);
        if (name.size() > static_cast<std::size_t>(MAX_LAYERNAME_LENGTH)) name.resize(MAX_LAYERNAME_LENGTH);
        layer.name = name;
        return true;
    }
    // Any line whose first character is a small d counts as the thickness.
    if (!r.line.empty() && r.line.front() == 'd') return r.Real(m.d);
    if (r.Begins("Grading file")) {
        // The composition line arms this for one use. A name without a composition line before it,
        // or a second one, is passed over and leaves the grading file as it is.
        if (state.gradingFileArmed) layer.composition.gradingfile = TextAfterColon(r.line);
        state.gradingFileArmed = false;
        return true;
    }
    if (r.Begins("composition")) {
        if (!Graded(r, layer.composition)) return false;
        // The composition itself is a function of position, whatever dependence the line gave.
        layer.composition.dependence = DEPENDENCE_POSITION;
        const int law = layer.composition.law;
        // Three uniform laws stand for a layer of one material: pure A, pure B or one fixed alloy.
        // Every other law needs both ends. SettleCompositionTypes may still change the choice for
        // LAW_UNIFORM.
        layer.compositionMode = law == LAW_UNIFORM          ? MATERIAL_PURE_A
                                : law == LAW_UNIFORM_PURE_B ? MATERIAL_PURE_B
                                : law == LAW_UNIFORM_Y      ? MATERIAL_PURE_Y
                                                            : MATERIAL_BOTH;
        // The material carries the same choice as the layer; the two are set together here and in
        // SettleCompositionTypes.
        m.materialchoice = layer.compositionMode;
        state.gradingFileArmed = true;
        return true;
    }
    if (r.Begins("v_th_n")) return Graded(r, m.v_th_n);
    if (r.Begins("v_th_p")) return Graded(r, m.v_th_p);
    // One line for both carriers: the same values go into the electron and the hole profile.
    if (r.Begins("v_th :")) {
        if (!Graded(r, m.v_th_n)) return false;
        return Graded(r, m.v_th_p);
    }
    if (r.Begins("eps")) return Graded(r, m.eps);
    if (r.Begins("chi")) return Graded(r, m.chi);
    if (r.BeginsExact("Eg")) {
        if (!Graded(r, m.Eg)) return false;
        // The cut-off wavelengths follow the new gap at once. A later "absorption grading" line
        // replaces them, which is the order WriteLayerSection keeps.
        AbsorptionGradingFromBandGap(r, m.Eg, a.absorptiongrading);
        return true;
    }
    if (r.BeginsExact("Nc")) return Graded(r, m.Nc);
    if (r.BeginsExact("Nv")) return Graded(r, m.Nv);
    if (r.Begins("mu_n")) return Graded(r, m.mu_n);
    if (r.Begins("mu_p")) return Graded(r, m.mu_p);
    if (r.batch &&
        (r.Begins("Tunneling in layer") || r.Begins("Relative electron mass") || r.Begins("Relative hole mass")))
        return true;  // not part of a batch cell
    if (r.Begins("Tunneling in layer")) {
        if (!r.Integer(m.TunnelingInLayer)) return false;
        RaiseTunnelSwitch(r.s, m.TunnelingInLayer, &ConvergenceParameters::Tunnelintraband_allowed);
        return true;
    }
    if (r.Begins("Relative electron mass")) return Graded(r, m.Massn);
    if (r.Begins("Relative hole mass")) return Graded(r, m.Massp);
    if (r.Begins("K_rad")) return Graded(r, m.K_rad);
    if (r.Begins("c_n_auger")) return Graded(r, m.c_n_auger);
    if (r.Begins("c_p_auger")) return Graded(r, m.c_p_auger);
    // The written keys "Na(y)", "Na(x)" and "Na(uniform)" all begin with this one. The dependence
    // comes from the numbers of the line and not from the key; the same holds for Nd.
    if (r.BeginsExact("Na")) return Graded(r, m.Na);
    if (r.BeginsExact("Nd")) return Graded(r, m.Nd);
    if (r.BeginsExact("absorption grading")) {
        if (!Graded(r, a.absorptiongrading)) return false;
        // The absorption edge always goes with the composition, whatever dependence the line gave.
        a.absorptiongrading.dependence = DEPENDENCE_COMPOSITION;
        return true;
    }
    // The colon in the key keeps this line, which is for both materials, apart from the one for
    // pure A below.
    if (r.Begins("absorptionmodel :")) {
        SourceLine(r, layer, 2, state);
        return true;
    }
    if (r.Begins("absorptionmodel pure A material (y=0)")) {
        SourceLine(r, layer, 0, state);
        return true;
    }
    if (r.Begins("absorption pure B material (y=1), model")) {
        SourceLine(r, layer, 1, state);
        return true;
    }
    // Tries the A constant and then the B constant. The bare keys count for the material of the
    // last source line; after a source line for pure B they match nothing, because pure B has keys
    // of its own that name the material.
    for (int which : {0, 1}) {
        const char* key = which == 0 ? "A :" : "B :";
        const char* keyB = which == 0 ? "pure B material (y=1), A :" : "pure B material (y=1), B :";
        const bool both = r.BeginsExact(key) && state.selectedMaterial == 2;
        const bool pureA = r.BeginsExact(key) && state.selectedMaterial == 0;
        const bool pureB = r.BeginsExact(keyB);
        if (!both && !pureA && !pureB) continue;
        // A line without a number leaves the value not read (NaN) and is noted by the reader.
        double v = std::numeric_limits<double>::quiet_NaN();
        // The pure B key holds a digit of its own, the 1 of "(y=1)", ahead of its second
        // colon-separated part; the last argument is true for this key only.
        if (!r.RealIn(r.line, v, pureB)) return false;
        if (std::isnan(v)) return true;
        // A line for both materials is applied twice, each time with the band gap of that
        // material, so the submodels can differ although the constants are equal.
        if (both || pureA) Coefficient(a, 0, which, v, EgA, state, r.batch);
        if (both || pureB) Coefficient(a, 1, which, v, EgB, state, r.batch);
        return true;
    }
    if (r.BeginsExact("absorptionfile :")) {
        a.absorptionfileA = a.absorptionfileB = TextAfterColon(r.line);
        return true;
    }
    if (r.BeginsExact("absorptionfile pure A material (y=0) :")) {
        a.absorptionfileA = TextAfterColon(r.line);
        return true;
    }
    if (r.BeginsExact("absorption pure B material (y=1), file :")) {
        a.absorptionfileB = TextAfterColon(r.line);
        return true;
    }
    if (r.batch) return true;  // a batch cell keeps the absorption models it was given
    if (r.BeginsExact("absorption model A, model :") || r.BeginsExact("absorption model A, value of parameter")) {
        // A number too large refuses the whole file, while the word "inf" or "nan" only drops this
        // line with a warning. Both tests come before ModelLine, so such a line changes nothing in
        // the model.
        if (r.HoldsNonFiniteNumber(r.line)) return r.Refuse(NUMBER_TOO_LARGE);
        if (HoldsNonFiniteWord(r.line)) return NotReadable(r);
        ModelLine(r, a.absorptionmodelA, EgA, state);
        return true;
    }
    if (r.BeginsExact("absorption model B, model :") || r.BeginsExact("absorption model B, value of parameter")) {
        if (r.HoldsNonFiniteNumber(r.line)) return r.Refuse(NUMBER_TOO_LARGE);
        if (HoldsNonFiniteWord(r.line)) return NotReadable(r);
        ModelLine(r, a.absorptionmodelB, EgB, state);
        return true;
    }
    return true;
}

// Sorts the uniform layers by their composition, which a uniform profile holds in pureA: 0 is pure
// A, 1 is pure B and 0.3 a fixed alloy. The ends are compared exactly, so 0.999 counts as an
// alloy. Layers with another law keep the choice made by their composition line.
void SettleCompositionTypes(CellDefinition& cell) {
    for (int l = 0; l < cell.numberoflayers && l < MAX_NUM_LAYERS; ++l) {
        LayerParameters& layer = cell.layer[static_cast<std::size_t>(l)];
        Profile& y = layer.composition;
        if (y.law != LAW_UNIFORM) continue;
        if (y.pureA == 0.0) {
            layer.compositionMode = MATERIAL_PURE_A;
        } else if (y.pureA == 1.0) {
            // With the law changed the layer no longer passes the test above, so a second call
            // leaves it alone.
            y.law = LAW_UNIFORM_PURE_B;
            layer.compositionMode = MATERIAL_PURE_B;
        } else {
            y.law = LAW_UNIFORM_Y;
            layer.compositionMode = MATERIAL_PURE_Y;
        }
        layer.material.materialchoice = layer.compositionMode;
    }
}

namespace {

// The model as a read of its written lines sets it up: each parameter as its line's digits give
// it, and the band gap as the "Eg" line's digits give it (the reader writes that gap into every
// submodel). The coefficient lines are formed from it, so that a reload forms the same ones: a
// value that lies on a rounding boundary of the coefficient's digits would otherwise round one way
// from the unrounded parameters and the other way from the written ones.
AbsorptionModel ModelAsWritten(const AbsorptionModel& model, double bandGap) {
    // Starts as a copy, so whatever the written lines do not carry stays as it is in the model.
    AbsorptionModel written = model;
    // Carries the chosen submodel from one line to the next, as LayerReadState does in a real
    // read.
    int current = -1;
    for (const std::string& line : AbsorptionModelLines(model)) ReadAbsorptionModelLine(line, &written, &current);
    // Six decimals, as WriteLayerSection uses for the "Eg" line; the two have to stay alike. A gap
    // of 1.1234567 is taken as 1.123457 here, just as a reload would.
    const std::string gap = ui::Format("%f[w10p6]", bandGap);
    WriteEgInAbsorptionModel(&written, std::strtod(gap.c_str(), nullptr));
    return written;
}

}  // namespace

// Writes the source of one material and what belongs to it. fileName comes back empty unless the
// source is a file, and WriteAbsorption uses that to decide whether to look for the file. A source
// other than 0 or 1 writes nothing.
void WriteAbsorptionLines(std::string& out, const LayerAbsorption& a, int material, std::string& fileName,
                          double bandGap) {
    fileName.clear();
    const int source = material == 0 ? a.absorptionsourceA : a.absorptionsourceB;
    const AbsorptionModel& model = material == 0 ? a.absorptionmodelA : a.absorptionmodelB;
    const std::string& file = material == 0 ? a.absorptionfileA : a.absorptionfileB;
    if (source == 0) {
        double A = 0.0, B = 0.0;
        const AbsorptionModel written = ModelAsWritten(model, bandGap);
        // The constants come from the model as a reload would see it, while the model lines
        // further down are written from the model itself.
        ExtractBestAandBFromAbsorptionModel(&written, &A, &B);
        if (material == 0) {
            Put(out,
                "absorptionmodel pure A material (y=0) : coefficients A and B (line inserted for compatibility "
                "with VELDO until 3.3.06)\n");
            // The bare key belongs to the material of the source line above it, so these lines
            // have to stay in this order.
            Put(out, "A : %f[w9p3e2] [/(m*sqrt(eV))] (line inserted for compatibility with VELDO until 3.3.06)\n", A);
            Put(out, "B : %f[w9p3e2] [sqrt(eV)/m] (line inserted for compatibility with VELDO until 3.3.06)\n", B);
            // Has to follow the constants: when read back, this line sets up the model after them,
            // and the model's own lines come next.
            Put(out, "absorptionmodel pure A material (y=0) : from model\n");
        } else {
            Put(out,
                "absorption pure B material (y=1), model : coefficients A and B (line inserted for compatibility "
                "with VELDO until 3.3.06)\n");
            Put(out,
                "pure B material (y=1), A : %f[w9p3e2] [/(m*sqrt(eV))] (line inserted for compatibility with VELDO "
                "until 3.3.06)\n",
                A);
            Put(out,
                "pure B material (y=1), B : %f[w9p3e2] [sqrt(eV)/m] (line inserted for compatibility with VELDO until "
                "3.3.06)\n",
                B);
            Put(out, "absorption pure B material (y=1), model : from model\n");
        }
        // A parameter that is not finite is only noted; the lines are written all the same.
        // Submodels not in use are left out, and the count is held to the size of the array.
        for (const ModelParameters& sub : model.submodels)
            if (sub.inuse != 0)
                for (int k = 0; k < std::min(sub.nparameters, static_cast<int>(sub.values.size())); ++k)
                    if (!std::isfinite(sub.values[static_cast<std::size_t>(k)]))
                        NonFiniteWatch::Note(material == 0 ? "absorption model A" : "absorption model B");
        for (const std::string& line : AbsorptionModelLines(model)) out += line + "\n";
    } else if (source == 1) {
        // Only the bare name goes into the file, the directory is dropped. WriteAbsorption looks
        // for that name in the absorption directory.
        fileName = FileNamePart(file);
        Put(out, material == 0 ? "absorptionmodel pure A material (y=0) : from file\n"
                               : "absorption pure B material (y=1), model : from file\n");
        Put(out,
            material == 0 ? "absorptionfile pure A material (y=0) : %s\n"
                          : "absorption pure B material (y=1), file : %s\n",
            fileName);
    }
}

namespace {

void WriteAbsorption(std::string& out, const LayerAbsorption& a, int material, int index,
                     const std::string& definitionPath, double bandGap) {
    std::string name;
    WriteAbsorptionLines(out, a, material, name, bandGap);
    // The lines are already in the text at this point, so a missing file brings a warning but does
    // not stop the saving.
    if (!name.empty() && MissingFromDirectory(VELDO_ABSORPTION_DIRECTORY, name))
        ui::MessagePopup(
            "Warning !",
            ui::Format("%s<%s%s%s%i%s%s%s", "The absorptionfile  '", name, "', used in layer ", index + 1,
                       material == 0
                           ? "of this def-file is not saved yet in the map [current VELDO-directory]\\absorption\\. "
                             "\nPlease save this file in this map. Otherwise, opening this def-file '"
                           : "of this def-file isn't saved yet in the map [current VELDO-directory]\\absorption\\. "
                             "\nPlease save this file in this map. Otherwise, opening this def-file '",
                       definitionPath, "' in the future will cause an error."));
}

const char* DependenceKeyword(const Profile& p, const char* y, const char* x, const char* uniform) {
    return p.dependence == DEPENDENCE_COMPOSITION ? y : p.dependence == DEPENDENCE_POSITION ? x : uniform;
}

}  // namespace

// The order of the lines matters to ReadLayerLine: "Eg" comes before "absorption grading", whose
// values replace the ones derived from the gap, and before the models, which take the gap in.
// fullWriter changes only where the tunnelling switch and the masses stand and how many digits the
// masses get.
void WriteLayerSection(std::string& out, const LayerParameters& layer, int index, int fullWriter,
                       const std::string& definitionPath) {
    const MaterialParameters& m = layer.material;
    auto graded = [&](const Profile& p, const char* keyword, const char* unit, int exponent, int width, int precision) {
        out += ProfileOutputText(p, keyword, unit, exponent, width, precision);
    };
    auto masses = [&](int width, int precision) {
        graded(m.Massn, "Relative electron mass", "[-]", 1, width, precision);
        graded(m.Massp, "Relative hole mass", "[-]", 1, width, precision);
    };
    Put(out, "layer\n\n");
    Put(out, "name : %s\n", layer.name);
    Put(out, "d : %f[w9p3e2] [m]\n", m.d);
    if (!fullWriter) {
        Put(out, "Tunneling in layer: %i\n", m.TunnelingInLayer);
        masses(12, 4);
    }
    graded(layer.composition, "composition grading", "[-]", 0, 9, 5);
    graded(m.v_th_n, "v_th_n", "[m/s]", 1, 10, 3);
    graded(m.v_th_p, "v_th_p", "[m/s]", 1, 10, 3);
    graded(m.eps, "eps", "[-]", 0, 13, 6);
    graded(m.chi, "chi", "[eV]", 0, 10, 6);
    graded(m.Eg, "Eg", "[eV]", 0, 10, 6);
    graded(m.Nc, "Nc", "[/m^3]", 1, 13, 6);
    graded(m.Nv, "Nv", "[/m^3]", 1, 13, 6);
    graded(m.mu_n, "mu_n", "[m^2/Vs]", 1, 13, 6);
    graded(m.mu_p, "mu_p", "[m^2/Vs]", 1, 13, 6);
    if (fullWriter) {
        Put(out, "Tunneling in layer: %i (0: no tunneling, 1: with tunneling)\n", m.TunnelingInLayer);
        masses(13, 6);
    }
    graded(m.K_rad, "K_rad", "[m^3/s]", 1, 13, 6);
    graded(m.c_n_auger, "c_n_auger", "[m^6/s]", 1, 13, 6);
    graded(m.c_p_auger, "c_p_auger", "[m^6/s]", 1, 13, 6);
    graded(m.Na, DependenceKeyword(m.Na, "Na(y)", "Na(x)", "Na(uniform)"), "[/m^3]", 1, 13, 6);
    graded(m.Nd, DependenceKeyword(m.Nd, "Nd(y)", "Nd(x)", "Nd(uniform)"), "[/m^3]", 1, 13, 6);
    graded(m.absorption.absorptiongrading, "absorption grading", "[nm]", 0, 8, 2);
    WriteAbsorption(out, m.absorption, 0, index, definitionPath, m.Eg.pureA);
    WriteAbsorption(out, m.absorption, 1, index, definitionPath, m.Eg.pureB);
    Put(out, "\n");
}

}  // namespace deffile
