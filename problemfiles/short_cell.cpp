// The short cell definition: initialiser, conversion from a full cell, and the reader of a
// definition file.
#include "problemfiles/short_cell.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "datafiles/line_reader.h"
#include "model/cell.h"
#include "model/error_log.h"
#include "problemfiles/graded_line.h"
#include "ui/files.h"
#include "ui/format.h"

// Reduces a cell to the laws, dependences, flags and counts that its numbers hang on, either from
// a full CellDefinition or straight from a definition file. ReadShortCeldefVariableFromDefFile
// initialises the record, opens the file and lets ShortReader walk through it. The section methods
// of that class share one current line: each reads on until it meets a line of another section and
// leaves that line for Run to dispatch. The counts in the record serve as indices of the item
// being filled, so they are checked against the capacities before use.
void InitialiseShortCellDefinition(ShortCellDefinition* cell) {
    const ShortProfile uniform{LAW_UNIFORM, DEPENDENCE_UNIFORM};

    cell->numberoflayers = 0;
    // The values go by position: flatband, opticalFilter, wavelengthIndependent, transmission,
    // tunnelingToContact. The two contacts start out different in transmission alone, 0 on the
    // left and 1 on the right.
    cell->leftContact = ShortContact{1, 0, 0, 0, 0};
    cell->rightContact = ShortContact{1, 0, 0, 1, 0};

    // Runs over the full capacity and not over a layer count, because the reader raises the counts
    // later and would otherwise uncover values left from an earlier use.
    for (ShortLayer& layer : cell->layer) {
        layer.compositionLaw = 0;
        layer.srhteller = 0;
        for (ShortProfile* p :
             {&layer.chi, &layer.Eg, &layer.eps, &layer.Nc, &layer.Nv, &layer.Nd, &layer.Na, &layer.mu_n, &layer.mu_p,
              &layer.v_th_n, &layer.v_th_p, &layer.K_rad, &layer.c_n_auger, &layer.c_p_auger})
            *p = uniform;
        layer.absorptionLaw = 0;
        // 0 means that the absorption comes from coefficients, 1 that it comes from a file;
        // LayerLine sets the same two values.
        layer.fromfileA = 0;
        layer.fromfileB = 0;
        layer.TunnelingInLayer = 0;
        for (auto& defect : layer.srh)
            for (ShortLevel& level : defect) {
                level.numberoflevels = 0;
                level.distributiontype = 0;
                level.optCaptElectronsEnabled = 0;
                level.optCaptHolesEnabled = 0;
                // The source starts as "from model"; DefectLine changes it to 0 for a level whose
                // line names a table.
                level.optCaptElectronsFromModel = 1;
                level.optCaptHolesFromModel = 1;
                level.Nt = uniform;
            }
        // A record used for one file after another must not keep a transition of the previous one.
        for (ShortMetaDefect& meta : layer.metadefect) {
            meta.active = 0;
            // -1 means that no bulk defect is linked. Defect numbers start at 0, so 0 would point
            // at the first defect.
            meta.DonorDefect = -1;
            meta.AcceptorDefect = -1;
            meta.userdefinedEact.fill(0);
            meta.Nt = uniform;
        }
    }
    for (ShortInterface& iface : cell->interface) {
        iface.numberofIFdefects = 0;
        iface.defined = 0;
        iface.IBtunneling = 0;
        for (ShortIFDefect& d : iface.IFdefect) d = ShortIFDefect{};
    }
}

namespace {

// Keeps the kind of grading and drops its numerical values.
ShortProfile Short(const Profile& p) { return ShortProfile{p.law, p.dependence}; }

// Filled by position, so the order here has to follow the order of the fields in ShortContact.
ShortContact Short(const ContactParameters& c) {
    return ShortContact{c.flatband, c.opticalFilter, c.wavelengthIndependent, c.transmission, c.tunnelingToContact};
}

// A count of a full cell, kept within its capacity.
int Bounded(int count, int capacity) { return std::clamp(count, 0, capacity); }

}  // namespace

// Overwrites the layers, levels and interfaces that lie within the counts and leaves the other
// entries as they were, since it does not call InitialiseShortCellDefinition itself. Both pointers
// must be valid.
void LongToShortCellDefinition(const CellDefinition* cell, ShortCellDefinition* shortCell) {
    // Counts are kept within the capacities: the batch indexes the short record by them.
    shortCell->numberoflayers = Bounded(cell->numberoflayers, MAX_NUM_LAYERS);
    shortCell->leftContact = Short(cell->leftContact);
    shortCell->rightContact = Short(cell->rightContact);

    const int layers = Bounded(cell->numberoflayers, MAX_NUM_LAYERS);
    for (int l = 0; l < layers; ++l) {
        const LayerParameters& src = cell->layer[static_cast<std::size_t>(l)];
        const MaterialParameters& m = src.material;
        ShortLayer& dst = shortCell->layer[static_cast<std::size_t>(l)];

        dst.compositionLaw = src.composition.law;
        dst.srhteller = Bounded(src.srhteller, MAX_NUM_DEFECTS);
        dst.chi = Short(m.chi);
        dst.Eg = Short(m.Eg);
        dst.eps = Short(m.eps);
        dst.Nc = Short(m.Nc);
        dst.Nv = Short(m.Nv);
        dst.Nd = Short(m.Nd);
        dst.Na = Short(m.Na);
        dst.mu_n = Short(m.mu_n);
        dst.mu_p = Short(m.mu_p);
        dst.v_th_n = Short(m.v_th_n);
        dst.v_th_p = Short(m.v_th_p);
        dst.K_rad = Short(m.K_rad);
        dst.c_n_auger = Short(m.c_n_auger);
        dst.c_p_auger = Short(m.c_p_auger);
        // The law alone is kept for the absorption grading, as for the composition above;
        // ShortLayer holds no dependence for either of them.
        dst.absorptionLaw = m.absorption.absorptiongrading.law;
        dst.fromfileA = m.absorption.absorptionsourceA;
        dst.fromfileB = m.absorption.absorptionsourceB;
        dst.TunnelingInLayer = m.TunnelingInLayer;

        // Goes through every slot, active or not, so an unused transition of the source also
        // clears the matching slot of the target.
        for (std::size_t t = 0; t < dst.metadefect.size(); ++t) {
            const MetaStableDefectParameters& meta = src.metadefect[t];
            ShortMetaDefect& out = dst.metadefect[t];
            out.active = meta.allowmeta;
            out.DonorDefect = meta.DonorDefect;
            out.AcceptorDefect = meta.AcceptorDefect;
            out.userdefinedEact = meta.Eactderived;
            out.Nt = Short(meta.NtProfile);
        }

        const int defects = Bounded(src.srhteller, MAX_NUM_DEFECTS);
        for (int d = 0; d < defects; ++d) {
            const auto& levels = src.srh[static_cast<std::size_t>(d)];
            // Level 0 decides how many levels of the defect are copied: with a count of 3 there,
            // levels 0 to 2 are taken.
            const int n = Bounded(levels[0].numberoflevels, MAX_NUM_LEVELS);
            for (int k = 0; k < n; ++k) {
                const BulkRecombinationParameters& level = levels[static_cast<std::size_t>(k)];
                ShortLevel& out = dst.srh[static_cast<std::size_t>(d)][static_cast<std::size_t>(k)];
                out.numberoflevels = Bounded(level.numberoflevels, MAX_NUM_LEVELS);
                out.distributiontype = level.energydistribution.type;
                out.optCaptElectronsEnabled = level.optCaptElectrons.enabled;
                out.optCaptHolesEnabled = level.optCaptHoles.enabled;
                out.optCaptElectronsFromModel = level.optCaptElectrons.fromModel;
                out.optCaptHolesFromModel = level.optCaptHoles.fromModel;
                out.Nt = Short(level.Nt);
            }
        }
    }

    // Interfaces lie between layers, so 3 layers give 2 of them. A cell without layers gives -1
    // here, which Bounded raises to 0.
    const int interfaces = Bounded(cell->numberoflayers - 1, MAX_NUM_INTERFACES);
    for (int i = 0; i < interfaces; ++i) {
        const InterfaceParameters& src = cell->interface[static_cast<std::size_t>(i)];
        ShortInterface& dst = shortCell->interface[static_cast<std::size_t>(i)];
        // In a full cell a name marks the interface as defined; in a file the presence of an
        // "interface properties" section does.
        dst.defined = src.interfacename.empty() ? 0 : 1;
        dst.numberofIFdefects = Bounded(src.numberofIFdefects, MAX_NUM_IFDEFECTS);
        dst.IBtunneling = src.IBtunneling;
        const int defects = Bounded(src.numberofIFdefects, MAX_NUM_IFDEFECTS);
        for (int k = 0; k < defects; ++k) {
            dst.IFdefect[static_cast<std::size_t>(k)].distributiontype =
                src.IFdefect[static_cast<std::size_t>(k)].energydistribution.type;
            dst.IFdefect[static_cast<std::size_t>(k)].tunnelingToTrap =
                src.IFdefect[static_cast<std::size_t>(k)].tunnelingToTrap;
        }
    }
}

namespace {

constexpr const char* kOpenTitle = "Error whilst opening the def-file !";
constexpr const char* kCapacityTitle = "Error whilst reading the def-file (in ReadShortCeldefVariableFromDefFile)";

// At most this many characters of a line are kept.
constexpr int kLineLength = LINE_LENGTH_BATCH_DEFINITION;

// True when the keyword stands at the first character of the line.
bool StartsWith(std::string_view line, std::string_view keyword, bool caseSensitive = false) {
    // The search covers just the first keyword.size() characters, so the keyword fits there at
    // position 0 or not at all. A line shorter than the keyword does not match.
    return ui::FindPattern(line, 0, static_cast<int>(keyword.size()), keyword, caseSensitive, false) == 0;
}

// True when the keyword stands anywhere in the line (any case).
bool Contains(std::string_view line, std::string_view keyword) {
    return ui::FindPattern(line, 0, -1, keyword, false, false) >= 0;
}

// The first integer of the line.
bool FirstInteger(const std::string& line, int& value) {
    // Scans into a local, so `value` keeps its content when the line has no integer. Callers rely
    // on this to keep a default.
    int v = 0;
    if (ui::Scan(line, "%s>%s[dt#]%i", &v) != 1) return false;
    value = v;
    return true;
}

// The first `values.size()` integers of the line; returns how many were found (the rest of
// `values` is left as it was).
int LeadingIntegers(const std::string& line, std::span<int> values) {
    // Marks the places the scan did not fill. It must be a number that does not occur in these
    // lines, because a real -32768 would end the run early.
    constexpr int kNotRead = -32768;
    std::array<int, 8> scanned{};
    scanned.fill(kNotRead);
    // No more than 8 integers are handled, the number the format below asks for; a longer span
    // keeps its further values.
    const std::size_t n = std::min(values.size(), scanned.size());
    ui::Scan(line, "%s>%s[dt#]%8i", std::span<int>(scanned.data(), n));
    std::size_t found = 0;
    // Stops at the first gap: a line with "1 0" and room for 5 values changes the first two and
    // returns 2.
    while (found < n && scanned[found] != kNotRead) {
        values[found] = scanned[found];
        ++found;
    }
    return static_cast<int>(found);
}

// The distribution type named in a line: the last of the names that the line holds, or -1.
int DistributionInLine(const std::string& line) {
    // The position in this list is the type that is returned, so "gauss" gives 2. The order must
    // agree with the ENERGYDISTR constants, since TailTypeInLine supplies values for the same
    // fields.
    static constexpr std::array<std::string_view, 5> kNames = {"single", "uniform", "gauss", "CB tail", "VB tail"};
    int type = -1;
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (Contains(line, kNames[i])) type = static_cast<int>(i);
    return type;
}

// The distribution type a "tailtype" line gives, or -1.
int TailTypeInLine(const std::string& line) {
    int type = -1;
    // The conduction band is tested last and wins if a line holds both words.
    if (Contains(line, "valenceband")) type = ENERGYDISTR_VBTAIL;
    if (Contains(line, "conductionband")) type = ENERGYDISTR_CBTAIL;
    return type;
}

// Reads one definition file into one ShortCellDefinition. It keeps references to the path and the
// cell, so both must outlive it, and it neither opens nor closes the file. The int methods return
// -1 on failure, which every caller passes straight up, so that the first failure ends the
// reading.
class ShortReader {
public:
    ShortReader(int file, const std::string& path, ShortCellDefinition& cell) : file_(file), path_(path), cell_(cell) {}

    // Returns 1 when the end of the cell description is reached and -1 otherwise.
    int Run();

private:
    // Reads the next line into line_; false (after the line reader's message) at the end of the
    // file or on a read error.
    bool Next() {
        ++reads_;
        return ReadNonEmptyNonCommentLine(file_, line_, kLineLength, -1, 1, 1) > 0;
    }
    // Reports a file that holds more than a cell can; returns -1.
    int Exceeds(const std::string& what) {
        // Returning -1 from here lets a caller report and fail in a single return statement.
        VELDOErrorMessage(kCapacityTitle,
                          "The def-file holds " + what + "; the reading stopped there.\nfile: " + path_);
        return -1;
    }

    void ContactLine(ShortContact& contact);
    void LayerLine(ShortLayer& layer);
    int Layer();
    int BulkDefects();
    int MetastableTransition();
    int InterfaceProperties();
    int InterfaceDefects();
    int DefectLine(ShortLayer& layer);
    int InterfaceDefectLine(ShortInterface& iface);

    // Needs at least one layer: with a count of 0 the index would wrap round to a huge unsigned
    // number. Layer raises the count before its call, and Run checks the count before it enters
    // the other sections.
    ShortLayer& CurrentLayer() { return cell_.layer[static_cast<std::size_t>(cell_.numberoflayers - 1)]; }

    int file_;
    const std::string& path_;
    ShortCellDefinition& cell_;
    // The line under examination, shared by all methods. After a section method has succeeded it
    // holds the first line that the section did not take.
    std::string line_;
    // Counts the calls of Next; Run compares it before and after a pass to learn whether a section
    // has moved on in the file.
    long reads_ = 0;
};

// Applies one line to a contact; a line with no known keyword is passed over.
void ShortReader::ContactLine(ShortContact& contact) {
    if (StartsWith(line_, "flatband")) {
        FirstInteger(line_, contact.flatband);
    } else if (StartsWith(line_, "Tunneling to contact")) {
        FirstInteger(line_, contact.tunnelingToContact);
    } else if (StartsWith(line_, "optical filter")) {
        // The mere presence of the line switches the filter on. If it names neither transmission
        // nor reflection, the mode set by the initialiser stays; if it names both, reflection is
        // applied last and wins.
        contact.opticalFilter = 1;
        if (Contains(line_, "transmission")) contact.transmission = 1;
        if (Contains(line_, "reflection")) contact.transmission = 0;
    } else if (StartsWith(line_, "wavelength independent")) {
        FirstInteger(line_, contact.wavelengthIndependent);
    }
}

void ShortReader::LayerLine(ShortLayer& layer) {
    // Ties a keyword to the ShortLayer field it fills, through a pointer to member. A null pointer
    // marks the line that sets both thermal velocities.
    struct GradedKeyword {
        std::string_view keyword;
        bool caseSensitive;
        ShortProfile ShortLayer::*profile;
    };
    // The two-letter keywords are matched with their case because they are short enough to hit
    // other words: in any case, "Na" would also take a line that starts with "name".
    static const std::array<GradedKeyword, 15> kGraded = {{
        {"v_th_n", false, &ShortLayer::v_th_n},
        {"v_th_p", false, &ShortLayer::v_th_p},
        {"v_th :", false, nullptr},  // both thermal velocities
        {"eps", false, &ShortLayer::eps},
        {"chi", false, &ShortLayer::chi},
        {"Eg", true, &ShortLayer::Eg},
        {"Nc", true, &ShortLayer::Nc},
        {"Nv", true, &ShortLayer::Nv},
        {"mu_n", false, &ShortLayer::mu_n},
        {"mu_p", false, &ShortLayer::mu_p},
        {"K_rad", false, &ShortLayer::K_rad},
        {"c_n_auger", false, &ShortLayer::c_n_auger},
        {"c_p_auger", false, &ShortLayer::c_p_auger},
        {"Na", true, &ShortLayer::Na},
        {"Nd", true, &ShortLayer::Nd},
    }};

    if (StartsWith(line_, "composition")) {
        // A temporary profile receives the line, and its law is copied back if the reading
        // succeeds. The dependence is fixed here because the layer does not store one for its
        // composition.
        ShortProfile composition{layer.compositionLaw, DEPENDENCE_POSITION};
        if (InputLineToShortProfile(line_, composition) == 0) layer.compositionLaw = composition.law;
        return;
    }
    for (const GradedKeyword& g : kGraded) {
        if (!StartsWith(line_, g.keyword, g.caseSensitive)) continue;
        if (g.profile != nullptr) {
            // The search ends with the first keyword that matches, so a line fills one entry of
            // the table.
            InputLineToShortProfile(line_, layer.*g.profile);
        } else if (InputLineToShortProfile(line_, layer.v_th_n) == 0) {
            // The hole velocity follows once the electron velocity has been read; after a failed
            // read it stays as it was.
            layer.v_th_p = layer.v_th_n;
        }
        return;
    }
    if (StartsWith(line_, "Tunneling in layer", true)) {
        FirstInteger(line_, layer.TunnelingInLayer);
    } else if (StartsWith(line_, "absorption grading", true)) {
        // Same pattern as for the composition, but this grading runs over composition instead of
        // position.
        ShortProfile grading{layer.absorptionLaw, DEPENDENCE_COMPOSITION};
        if (InputLineToShortProfile(line_, grading) == 0) layer.absorptionLaw = grading.law;
    } else {
        // Collects the flags the line speaks for: both for the general keyword, one for a line
        // about pure A or pure B, none for other lines.
        int* sources[2] = {nullptr, nullptr};
        if (StartsWith(line_, "absorptionmodel :")) {
            sources[0] = &layer.fromfileA;
            sources[1] = &layer.fromfileB;
        } else if (StartsWith(line_, "absorptionmodel pure A material (y=0)")) {
            sources[0] = &layer.fromfileA;
        } else if (StartsWith(line_, "absorption pure B material (y=1), model")) {
            sources[0] = &layer.fromfileB;
        }
        // "coefficients" is tested before "file", so a line with both words counts as
        // coefficients. A line with neither gives -1 and leaves the flags alone.
        const int source = Contains(line_, "coefficients") ? 0 : Contains(line_, "file") ? 1 : -1;
        if (source >= 0)
            for (int* s : sources)
                if (s != nullptr) *s = source;
    }
}

// The layer section: lines up to the next section.
int ShortReader::Layer() {
    // Checked before the count is raised, so numberoflayers does not pass the capacity and the new
    // layer has a valid index.
    if (cell_.numberoflayers >= MAX_NUM_LAYERS)
        return Exceeds("more than " + std::to_string(MAX_NUM_LAYERS) + " layers");
    ++cell_.numberoflayers;
    ShortLayer& layer = CurrentLayer();
    for (;;) {
        // A file that ends inside a layer is a failure, because the line that closes the section
        // is still to come.
        if (!Next()) return -1;
        if (Contains(line_, "srhrecombination") || Contains(line_, "interface properties") ||
            Contains(line_, "interface recombination") || StartsWith(line_, "layer") ||
            Contains(line_, "front contact") || Contains(line_, "spectrumfile"))
            return 0;
        LayerLine(layer);
    }
}

// One line of a bulk defect block, applied to the current defect (number srhteller) of the layer.
int ShortReader::DefectLine(ShortLayer& layer) {
    // The line is classified first and a line of no interest returns 0 at once. The capacity check
    // below thus concerns lines that would really write into a defect.
    const bool typeLine = StartsWith(line_, "type");
    const bool distributionLine = StartsWith(line_, "energy distribution");
    const bool tailLine = Contains(line_, "tailtype");
    const bool densityLine = StartsWith(line_, "Nt(x)") || StartsWith(line_, "Nt(y)");
    const bool electronsFirst = StartsWith(line_, "optical capture data (electrons)");
    const bool electronsLevel = StartsWith(line_, "optical capture data [electrons]");
    const bool holesFirst = StartsWith(line_, "optical capture data (holes)");
    const bool holesLevel = StartsWith(line_, "optical capture data [holes]");
    const bool electronsModel = StartsWith(line_, "optical capture of electrons, data from model", true);
    const bool holesModel = StartsWith(line_, "optical capture of holes, data from model", true);
    if (!(typeLine || distributionLine || tailLine || densityLine || electronsFirst || electronsLevel || holesFirst ||
          holesLevel || electronsModel || holesModel))
        return 0;

    if (layer.srhteller >= MAX_NUM_DEFECTS)
        return Exceeds("more than " + std::to_string(MAX_NUM_DEFECTS) + " defects in layer " +
                       std::to_string(cell_.numberoflayers));
    auto& levels = layer.srh[static_cast<std::size_t>(layer.srhteller)];

    if (typeLine) {
        // A type line without a number stands for a defect with one level.
        int n = 1;
        FirstInteger(line_, n);
        if (n < 1 || n > MAX_NUM_LEVELS)
            return Exceeds("a defect with " + std::to_string(n) + " levels in layer " +
                           std::to_string(cell_.numberoflayers) + " (a defect has 1 to " +
                           std::to_string(MAX_NUM_LEVELS) + " levels)");
        // The count is stored in every level, so that it can be read from level 0 without knowing
        // which levels are in use.
        for (ShortLevel& level : levels) level.numberoflevels = n;
    } else if (distributionLine || tailLine) {
        const int type = distributionLine ? DistributionInLine(line_) : TailTypeInLine(line_);
        // -1 means that no known name was found; the levels then keep their type.
        if (type >= 0)
            for (ShortLevel& level : levels) level.distributiontype = type;
    } else if (densityLine) {
        // Starts from the density of level 0 and spreads the result over all levels after a
        // successful read, so a bad line changes none of them.
        ShortProfile density = levels[0].Nt;
        if (InputLineToShortProfile(line_, density) == 0)
            for (ShortLevel& level : levels) level.Nt = density;
    }

    // Optical capture of one carrier: a level that names a table, and the source of every table.
    auto enable = [&](bool first, bool numbered, const char* carrier, int ShortLevel::*enabled,
                      int ShortLevel::*fromModel) -> int {
        // -1 means that there is nothing to enable. A line with round brackets speaks for level 1,
        // index 0; one with square brackets carries its own number, so level 3 gives index 2.
        int index = -1;
        if (first && !Contains(line_, std::string("optical capture data (") + carrier + "): level 1, none")) {
            index = 0;
        } else if (numbered && !Contains(line_, ", none")) {
            int number = 0;
            if (!FirstInteger(line_, number) || number < 1 || number > MAX_NUM_LEVELS)
                return Exceeds("an optical-capture line for a level outside 1 to " + std::to_string(MAX_NUM_LEVELS) +
                               " (\"" + line_ + "\")");
            index = number - 1;
        }
        if (index >= 0) {
            // A named table counts as read from file until a "data from model" line says
            // otherwise. That line must therefore come after the table lines, or its choice would
            // be set back to 0 here.
            levels[static_cast<std::size_t>(index)].*enabled = 1;
            levels[static_cast<std::size_t>(index)].*fromModel = 0;
        }
        return 0;
    };
    // Both calls are made for every recognised line; when neither flag holds, the index stays -1
    // and nothing changes.
    if (enable(electronsFirst, electronsLevel, "electrons", &ShortLevel::optCaptElectronsEnabled,
               &ShortLevel::optCaptElectronsFromModel) < 0)
        return -1;
    if (enable(holesFirst, holesLevel, "holes", &ShortLevel::optCaptHolesEnabled, &ShortLevel::optCaptHolesFromModel) <
        0)
        return -1;

    // The line holds the source of each level's table, 1 model, 0 file, in level order.
    auto sources = [&](int ShortLevel::*fromModel) {
        // Takes the number of levels from the type line, which has to come earlier: with the
        // initial count of 0 no level is changed.
        const int n = std::clamp(levels[0].numberoflevels, 0, MAX_NUM_LEVELS);
        std::array<int, MAX_NUM_LEVELS> value{};
        // Filled with the present sources first, so that levels without a number on the line keep
        // theirs.
        for (int k = 0; k < n; ++k) value[static_cast<std::size_t>(k)] = levels[static_cast<std::size_t>(k)].*fromModel;
        // Reading starts behind the colon, so a digit in the text before it is not taken for a
        // flag.
        const std::size_t colon = line_.find(':');
        const std::string values = colon == std::string::npos ? std::string() : line_.substr(colon + 1);
        LeadingIntegers(values, std::span<int>(value.data(), static_cast<std::size_t>(n)));
        for (int k = 0; k < n; ++k)
            levels[static_cast<std::size_t>(k)].*fromModel = value[static_cast<std::size_t>(k)] != 0 ? 1 : 0;
    };
    if (electronsModel) sources(&ShortLevel::optCaptElectronsFromModel);
    if (holesModel) sources(&ShortLevel::optCaptHolesFromModel);
    return 0;
}

// The bulk defects of the current layer, one after another.
int ShortReader::BulkDefects() {
    // On entry the current line is the section heading, and srhteller is the index of the defect
    // about to be filled.
    ShortLayer& layer = CurrentLayer();
    auto endsSection = [&] {
        return StartsWith(line_, "layer") || Contains(line_, "interface recombination") ||
               Contains(line_, "Metastable properties") || Contains(line_, "interface properties") ||
               Contains(line_, "front contact") || Contains(line_, "spectrumfile");
    };
    while (!endsSection()) {
        if (!Next()) return -1;
        if (DefectLine(layer) < 0) return -1;
        // A defect is counted when the line that closes it arrives. With two defects parted by a
        // "next" line, srhteller goes from 0 to 1 at "next" and to 2 at the end of the section.
        if (endsSection() || StartsWith(line_, "next")) {
            // Refuses a defect beyond the capacity even if none of its lines was recognised, since
            // DefectLine complains for recognised lines alone.
            if (layer.srhteller >= MAX_NUM_DEFECTS)
                return Exceeds("more than " + std::to_string(MAX_NUM_DEFECTS) + " defects in layer " +
                               std::to_string(cell_.numberoflayers));
            ++layer.srhteller;
        }
    }
    return 0;
}

// One metastable transition of the current layer.
int ShortReader::MetastableTransition() {
    int t = 0;
    // A missing or unusable number selects slot 0, the same rule as in BeginTransition.
    if (!FirstInteger(line_, t) || t < 0 || t >= MAX_NUM_METATRANSITIONS) t = 0;
    ShortMetaDefect& meta = CurrentLayer().metadefect[static_cast<std::size_t>(t)];
    meta.active = 1;
    for (;;) {
        if (!Next()) return -1;
        // The heading of a further transition also ends this one; it stays in line_, and Run calls
        // this method again for it.
        if (StartsWith(line_, "layer") || Contains(line_, "interface properties") ||
            Contains(line_, "interface recombination") || Contains(line_, "front contact") ||
            Contains(line_, "spectrumfile") || Contains(line_, "Metastable properties"))
            return 0;
        if (StartsWith(line_, "Nt(x)") || StartsWith(line_, "Nt(y)")) {
            InputLineToShortProfile(line_, meta.Nt);
        } else if (StartsWith(line_, "UserDefined Activation Energies")) {
            // A flag without a number keeps its value.
            std::array<int, 5> flags{};
            for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = meta.userdefinedEact[i];
            LeadingIntegers(line_, flags);
            // Every number other than 0 becomes 1 before it is stored in the narrower type, where
            // 256 would otherwise turn into 0.
            for (std::size_t i = 0; i < flags.size(); ++i) meta.userdefinedEact[i] = flags[i] != 0 ? 1 : 0;
        } else if (StartsWith(line_, "DonorDefect")) {
            FirstInteger(line_, meta.DonorDefect);
        } else if (StartsWith(line_, "AcceptorDefect")) {
            FirstInteger(line_, meta.AcceptorDefect);
        }
    }
}

// The properties of the interface after the current layer.
int ShortReader::InterfaceProperties() {
    // Interface i follows layer i + 1, so after layer 2 the index is 1. The check keeps that index
    // inside the array, which matters after the last possible layer.
    if (cell_.numberoflayers > MAX_NUM_INTERFACES)
        return Exceeds("interface properties after layer " + std::to_string(cell_.numberoflayers) + " (a cell has " +
                       std::to_string(MAX_NUM_INTERFACES) + " interfaces)");
    ShortInterface& iface = cell_.interface[static_cast<std::size_t>(cell_.numberoflayers - 1)];
    iface.defined = 1;
    for (;;) {
        if (!Next()) return -1;
        if (StartsWith(line_, "layer") || Contains(line_, "interface recombination") ||
            Contains(line_, "front contact") || Contains(line_, "spectrumfile"))
            return 0;
        // Of this section the short record keeps the tunneling flag and the fact that the section
        // exists; other lines are passed over.
        if (StartsWith(line_, "Intraband tunneling")) FirstInteger(line_, iface.IBtunneling);
    }
}

// Returns 0 for a line that was applied and for one of no interest, and -1 after a capacity
// message, like DefectLine.
int ShortReader::InterfaceDefectLine(ShortInterface& iface) {
    const bool trapLine = StartsWith(line_, "Tunneling to trap");
    const bool distributionLine = StartsWith(line_, "energy distribution");
    const bool tailLine = StartsWith(line_, "tailtype");
    if (!(trapLine || distributionLine || tailLine)) return 0;
    if (iface.numberofIFdefects >= MAX_NUM_IFDEFECTS)
        return Exceeds("more than " + std::to_string(MAX_NUM_IFDEFECTS) + " defects at interface " +
                       std::to_string(cell_.numberoflayers));
    // numberofIFdefects is the index of the defect being filled; InterfaceDefects raises it once
    // that defect is closed.
    ShortIFDefect& defect = iface.IFdefect[static_cast<std::size_t>(iface.numberofIFdefects)];
    if (trapLine) {
        FirstInteger(line_, defect.tunnelingToTrap);
    } else {
        const int type = distributionLine ? DistributionInLine(line_) : TailTypeInLine(line_);
        // An unknown distribution name leaves the type that was set before.
        if (type >= 0) defect.distributiontype = type;
    }
    return 0;
}

// The defects of the interface after the current layer, one after another.
int ShortReader::InterfaceDefects() {
    if (cell_.numberoflayers > MAX_NUM_INTERFACES)
        return Exceeds("interface defects after layer " + std::to_string(cell_.numberoflayers) + " (a cell has " +
                       std::to_string(MAX_NUM_INTERFACES) + " interfaces)");
    ShortInterface& iface = cell_.interface[static_cast<std::size_t>(cell_.numberoflayers - 1)];
    auto endsSection = [&] {
        return StartsWith(line_, "layer") || Contains(line_, "front contact") || Contains(line_, "spectrumfile");
    };
    while (!endsSection()) {
        if (!Next()) return -1;
        if (InterfaceDefectLine(iface) < 0) return -1;
        // Counts as BulkDefects does: the closing line, "next" or the start of another section,
        // completes the defect in progress.
        if (endsSection() || StartsWith(line_, "next")) {
            if (iface.numberofIFdefects >= MAX_NUM_IFDEFECTS)
                return Exceeds("more than " + std::to_string(MAX_NUM_IFDEFECTS) + " defects at interface " +
                               std::to_string(cell_.numberoflayers));
            ++iface.numberofIFdefects;
        }
    }
    return 0;
}

// Goes through the file in order: numerical settings, left contact, then the sections of each
// layer up to the right contact. Running out of lines before that point gives -1, while whatever
// was stored so far stays in the cell.
int ShortReader::Run() {
    if (!Next()) return -1;

    // The numerical settings are of no interest here.
    if (Contains(line_, "convergence"))
        while (!(Contains(line_, "back contact") || StartsWith(line_, "layer") || Contains(line_, "name")))
            if (!Next()) return -1;

    if (StartsWith(line_, "back contact") || StartsWith(line_, "left contact")) {
        // The contact lasts until the first layer line, which stays in line_ for the main loop
        // below.
        for (;;) {
            if (!Next()) return -1;
            if (StartsWith(line_, "layer")) break;
            ContactLine(cell_.leftContact);
        }
    }

    for (;;) {
        // Remembered so that the end of the pass can tell whether any section has read a line.
        const long readsBefore = reads_;

        // Any of these lines closes the description of the layers. With a front contact its lines
        // are still read, up to the spectrum file or the working point; without one the right
        // contact keeps its initial values.
        if (Contains(line_, "front contact") || Contains(line_, "spectrumfile") || Contains(line_, "working point")) {
            if (Contains(line_, "front contact") || Contains(line_, "right contact")) {
                for (;;) {
                    if (!Next()) return -1;
                    if (Contains(line_, "spectrumfile") || Contains(line_, "working point")) break;
                    ContactLine(cell_.rightContact);
                }
            }
            return 1;
        }
        // The tests follow the order of the sections in a layer. As each section leaves the next
        // heading in line_, one pass can go from the layer through its defects to the interface:
        // Layer stops at "srhrecombination", and the next test picks that line up.
        if (StartsWith(line_, "layer") && Layer() < 0) return -1;
        // The sections below address the current layer or its interface by numberoflayers - 1, so
        // they need a layer first.
        if (cell_.numberoflayers > 0) {
            if (Contains(line_, "srhrecombination") && BulkDefects() < 0) return -1;
            if (Contains(line_, "Metastable properties") && MetastableTransition() < 0) return -1;
            if (StartsWith(line_, "interface properties") && InterfaceProperties() < 0) return -1;
            if (Contains(line_, "interface recombination") && InterfaceDefects() < 0) return -1;
        }
        // Fails if the first line after the contact part does not open a layer, because later
        // sections would have no layer to belong to.
        if (cell_.numberoflayers == 0) return -1;

        // A line that no section takes (one that holds "interface properties" elsewhere than at its
        // start, for example) is passed over, so that the reader always moves on.
        if (reads_ == readsBefore && !Next()) return -1;
    }
}

}  // namespace

// Returns 1 when the description was read to its end and -1 when the file could not be opened or
// the reading failed.
int ReadShortCeldefVariableFromDefFile(const std::string& path, ShortCellDefinition* cell) {
    // Done before the file is opened, so after a failed open the caller holds an empty cell and no
    // data of a previous file.
    InitialiseShortCellDefinition(cell);
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) {
        VELDOErrorMessage(kOpenTitle, ui::GetFmtIOErrorString(ui::GetFmtIOError()) + "\nfile: " + path +
                                          "\nin ReadShortCeldefVariableFromDefFile");
        return -1;
    }
    ShortReader reader(file, path, *cell);
    const int result = reader.Run();
    // Reached on success and on failure alike, as Run reports its errors through the return value.
    ui::CloseFile(file);
    return result;
}

// Returns 1 as soon as a transition with `active` equal to 1 turns up in a counted layer,
// otherwise 0. The count is clamped here again because it comes from the caller and bounds the
// index.
int CheckMETAModeShort(const ShortCellDefinition* cell) {
    const int layers = std::clamp(cell->numberoflayers, 0, MAX_NUM_LAYERS);
    for (int i = 0; i < layers; ++i)
        for (const ShortMetaDefect& meta : cell->layer[static_cast<std::size_t>(i)].metadefect)
            if (meta.active == 1) return 1;
    return 0;
}
