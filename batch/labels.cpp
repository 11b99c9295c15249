// Batch parameter labels: the parts of a row's name, its short axis label and its one-line label.
#include "batch/labels.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "batch/batch_codes.h"
#include "grading/batch_names.h"
#include "model/batch_setup.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/model_table.h"
#include "model/models.h"

namespace {

// The limit counts bytes, and a Windows-1252 character is one byte, so a cut can't split a
// character such as the superscript two. The limit is applied when a part is set and again when
// parts are joined. A new text has to go through Set, Label or Cut to keep it.
constexpr std::size_t kPartLength = BATCH_TEXT_LENGTH;
// Limit of an energy phrase before a reference text is appended to it. The phrases in PhrasesOf
// are well below it, so at present nothing is lost here.
constexpr std::size_t kPhraseLength = 64;

// Shortens in place and never pads: a string at or below the limit stays as it is, an empty one
// included.
void Cut(std::string& s, std::size_t length = kPartLength) {
    if (s.size() > length) s.resize(length);
}

// The texts of one row while they are being collected. All five start empty, and a code that no
// rule knows leaves them so. MakeBatchParasString depends on that, because it skips empty parts
// instead of writing a bare ">>".
struct Parts {
    std::string object, parameter, sub, subsub, shortlabel;

    // Sets the text and the short label of one part; the short label only when one is given.
    static void Set(std::string& part, std::string_view text) { part.assign(text.substr(0, kPartLength)); }
    // The short label is independent of the four parts and isn't used in the one-line label.
    // Callers may pass another member, as in p.Label(p.subsub), because the view then points into
    // a different string from the one being assigned.
    void Label(std::string_view text) { shortlabel.assign(text.substr(0, kPartLength)); }
};

// The object part of a numbered layer or interface: its name, a blank and "(L1)" or "(I1)".
std::string NumberedName(const std::string& name, char letter, int number) {
    // The name is cut before the suffix is added and the whole is cut again at the end, so the
    // result keeps the part limit whatever the suffix adds. Name "CdTe" with 'L' and 2 gives "CdTe
    // (L2)". The number is the one shown to the user, counted from 1.
    std::string s = name.substr(0, kPartLength);
    s += " (";
    s += letter;
    s += std::to_string(number);
    s += ')';
    Cut(s);
    return s;
}

// Two texts for one type of energy distribution. `level` ends in a blank because a reference such
// as "below EC [eV]" is appended to it, while `width` is used as a part on its own.
struct EnergyPhrases {
    std::string level, width;
};

// Types 1 to 4 are distributions with a width. Any other value, 0 included, is worded as a single
// level, for which a width is "not applicable". Bulk and interface defects share these phrases, so
// a change here alters both kinds of label.
EnergyPhrases PhrasesOf(int kind) {
    EnergyPhrases p;
    switch (kind) {
        case 1: p = {"uniform; central level Et ", "uniform; total width Ekar [eV]"}; break;
        case 2: p = {"Gau\xDF; central level Et ", "Gau\xDF;std. dev. Ekar [eV]"}; break;
        case 3: p = {"CB tail; peak level Et ", "CB tail energy Ekar [eV]"}; break;
        case 4: p = {"VB tail, peak level Et ", "VB tail energy Ekar [eV]"}; break;
        default: p = {"single level Et ", "not applicable"}; break;
    }
    Cut(p.level, kPhraseLength);
    Cut(p.width, kPhraseLength);
    return p;
}

// Both ends belong to the range.
bool InRange(int code, int first, int last) { return code >= first && code <= last; }

// Model name and model-parameter name of a row over an analytical model.
void ModelNames(Parts& p, const BatchParameter& bp, int firstModel, int lastModel, int firstLevel4) {
    // With BP3 in the model range, the sub-parameter becomes the model's name and the
    // sub-sub-parameter the name of one of its parameters. Otherwise no name is looked up, and the
    // short label copies whatever the caller has already put into the sub-sub-parameter: the
    // working point's name for illumination, nothing for a layer.
    if (InRange(bp.BP3, firstModel, lastModel)) {
        const int index = BP_ModelNumberToActualParametersIndex(bp.BP3);
        // Guards the array access below. On this exit the parts and the short label stay as the
        // caller left them.
        if (index < 0 || index >= NUMBER_OF_MODELS) return;
        const ModelParameters& model = ActualModelParameters[index];
        Parts::Set(p.sub, model.modelname);
        // Turns the level-4 code into an index from 0 into the model's parameter names. With
        // firstLevel4 301, a level-4 code of 303 gives k = 2, the third name.
        const int k = AbsorptionModelLevel4(bp.BP2, bp.BP4) - firstLevel4;
        if (k >= 0 && k < MAX_MODEL_PARAMETERS) {
            Parts::Set(p.subsub, model.parametername[static_cast<std::size_t>(k)]);
            p.Label(p.subsub);
        } else {
            // Without a parameter name there is nothing to put on an axis. An earlier
            // sub-sub-parameter text is kept, and only the short label is emptied.
            p.shortlabel.clear();
        }
        return;
    }
    p.Label(p.subsub);
}

void BulkDefectSub(Parts& p, const BatchParameter& bp, const LayerParameters& layer) {
    // BP2 must already be a valid defect index, which LayerParts checks before calling. The type
    // and the reference are read from element 0 of the defect, whichever level BP4 names.
    const EnergyDistribution& e = layer.srh[static_cast<std::size_t>(bp.BP2)][0].energydistribution;
    const EnergyPhrases phrases = PhrasesOf(e.type);
    switch (bp.BP3) {
        case 0: Parts::Set(p.sub, "capt. cross sect. electrons[cm\xB2]"), p.Label("elec. cross sect.[cm2]"); break;
        case 1: Parts::Set(p.sub, "capt. cross sect. holes[cm\xB2]"), p.Label("hole cross sect.[cm2]"); break;
        case 2:
            // The reference decides both the wording and the sign of the short label. A single
            // level with reference 2 gives "single level Et below EC [eV]" and "EC-Et [eV]", a
            // positive number for a level under the conduction band. References other than 1 and 2
            // count from EV.
            if (e.reference == 1) {
                Parts::Set(p.sub, phrases.level + "above Ei [eV]"), p.Label("Et-Ei [eV]");
            } else if (e.reference == 2) {
                Parts::Set(p.sub, phrases.level + "below EC [eV]"), p.Label("EC-Et [eV]");
            } else {
                Parts::Set(p.sub, phrases.level + "above EV [eV]"), p.Label("Et-EV [eV]");
            }
            break;
        case 3: Parts::Set(p.sub, "total defect density [1/cm\xB3]"), p.Label("Nt (total) [1/cm3]"); break;
        case 4: Parts::Set(p.sub, "peak defect density[1/cm\xB3.eV]"), p.Label("Nt (peak) [1/cm3.eV]"); break;
        // The long text follows the distribution's type, while the short label is the same for all
        // types.
        case 5: Parts::Set(p.sub, phrases.width), p.Label("E_char [eV]"); break;
        case 7: Parts::Set(p.sub, "n (opt. capt. of el.)"), p.Label("n (elec--IPV)"); break;
        case 8:
            Parts::Set(p.sub, "eff. mass of el. (opt. capt. of el.) (rel.)"), p.Label("eff. mass elec.(IPV)");
            break;
        case 9:
            Parts::Set(p.sub, "eff. field ratio (opt. capt. of el.)"), p.Label("eff. field ratio elec.(IPV)");
            break;
        case 10: Parts::Set(p.sub, "cut off energy (opt. capt. of el.)[eV]"), p.Label("cut off elec(IPV)[eV]"); break;
        case 11: Parts::Set(p.sub, "n (opt. capt. of hol.)"), p.Label("n (hole--IPV)"); break;
        case 12:
            Parts::Set(p.sub, "eff. mass of hol. (opt. capt. of hol.) (rel.)"), p.Label("eff. mass hole(IPV)");
            break;
        case 13:
            Parts::Set(p.sub, "eff. field ratio (opt. capt. of hol.)"), p.Label("eff. field ratio hole(IPV)");
            break;
        case 14: Parts::Set(p.sub, "cut off energy (opt. capt. of hol.)[eV]"), p.Label("cut off hole(IPV)[eV]"); break;
        // An unknown code leaves the sub-parameter empty, so the one-line label ends with the
        // defect's number.
        default: break;
    }
}

// Codes 32 to 37 name an energy or the density. Any other code is taken as the switch that allows
// the transition, so this function sets a text in every case.
void MetastableSub(Parts& p, int bp3) {
    switch (bp3) {
        case 32: Parts::Set(p.sub, "E (EE) [eV]"), p.Label("E (EE) [eV]"); break;
        case 33: Parts::Set(p.sub, "E (HC) [eV]"), p.Label("E (HC) [eV]"); break;
        case 34: Parts::Set(p.sub, "E (EC) [eV]"), p.Label("E (EC) [eV]"); break;
        case 35: Parts::Set(p.sub, "E (HE) [eV]"), p.Label("E (HE) [eV]"); break;
        case 36: Parts::Set(p.sub, "E (TR) [eV]"), p.Label("E (TR) [eV]"); break;
        case 37:
            Parts::Set(p.sub, "total metastable defect density [1/cm\xB3]"), p.Label("meta defect density[1/cm3]");
            break;
        default: Parts::Set(p.sub, "allow metastable transition"), p.Label("allow meta"); break;
    }
}

// One layer property that needs no logic of its own: LayerParts compares `code` with BP2 and
// copies the two texts.
struct LayerRow {
    int code;
    const char* part;
    const char* shortlabel;
    bool gradedName;  // the sub-sub-parameter part names the chosen grading element
};

// The codes are unique, so the order of the rows doesn't matter. A new code must not be one that
// LayerParts handles before its search (the defect indices, the two absorption models, 30 and 31),
// as its row would then never be reached.
constexpr LayerRow kLayerRows[] = {
    {9, "electron thermal velocity[cm/s]", "v_th (elec)[cm/s]", true},
    {10, "hole thermal velocity[cm/s]", "v_th (hole)[cm/s]", true},
    {11, "electron mobility[cm\xB2/Vs]", "mobility (elec)[cm2/Vs]", true},
    {12, "hole mobility[cm\xB2/Vs]", "mobility (hole)[cm2/Vs]", true},
    {13, "shallow donor density[1/cm\xB3]", "donor density [1/cm3]", true},
    {14, "shallow acceptor density[1/cm\xB3]", "acceptor density [1/cm3]", true},
    {19, "absorption profile", "lambda value [nm]", true},
    {20, "composition profile", "composition", true},
    {21, "radiative recombination coefficient[cm\xB3/s]", "rad. rec. coef.[cm3/s]", true},
    {22, "Auger capture coefficient (electrons)[cm6/s]", "Auger elec. capt.[cm6/s]", true},
    {23, "Auger capture coefficient (holes)[cm6/s]", "Auger hole capt.[cm6/s]", true},
    {24, "Relative Mass of Electrons", "rel.mass elec.", false},
    {25, "Relative Mass of Holes", "rel.mass hole", false},
    {26, "Intra-band tunneling ?", "intraband tunnel?", false},
    {53, "thickness[\xB5m]", "thickness[\xB5m]", false},
    {54, "band gap[eV]", "band gap[eV]", true},
    {55, "electron affinity[eV]", "Chi[eV]", true},
    {56, "dielectric permittivity (relative)", "epsilon relative", true},
    {57, "CB effective density of states[1/cm3]", "NC[1/cm3]", true},
    {58, "VB effective density of states[1/cm3]", "NV[1/cm3]", true},
};

// Tries defects, absorption models and metastable transitions in turn, each with a return, and
// then searches the table. BP1 is used as an index without a check here; MakeParts has already
// tested it.
void LayerParts(Parts& p, const BatchParameter& bp, const CellDefinition& cell) {
    const LayerParameters& layer = cell.layer[static_cast<std::size_t>(bp.BP1)];
    const int bp2 = bp.BP2;
    if (bp2 >= 0 && bp2 < MAX_NUM_DEFECTS) {
        std::string text = "defect " + std::to_string(bp2 + 1);
        // The level is added only when the defect has more than one and BP4 names one of them. BP2
        // = 1 with BP4 = 103 gives "defect 2 (level 3)"; a single-level defect stays "defect 2"
        // for the same BP4.
        if (layer.srh[static_cast<std::size_t>(bp2)][0].numberoflevels > 1 && InRange(bp.BP4, 101, 104))
            text += " (level " + std::to_string(bp.BP4 - 100) + ")";
        Parts::Set(p.parameter, text);
        BulkDefectSub(p, bp, layer);
        return;
    }
    if (bp2 == BP2_ABSORPTION_MODEL_A || bp2 == BP2_ABSORPTION_MODEL_B) {
        Parts::Set(p.parameter, bp2 == BP2_ABSORPTION_MODEL_A ? "model for absorption A" : "model for absorption B");
        // Absorption models have the numbers 61 to 66, and their parameter codes start at 301. The
        // illumination models use the same function with 201.
        ModelNames(p, bp, 61, 66, 301);
        return;
    }
    if (bp2 == 30 || bp2 == 31) {
        // Codes 30 and 31 give transitions 1 and 2.
        Parts::Set(p.parameter, "metastable transition " + std::to_string(bp2 - 29));
        MetastableSub(p, bp.BP3);
        return;
    }
    // A code without a row falls out of the loop with nothing set, and the label is then the
    // layer's name alone.
    for (const LayerRow& row : kLayerRows) {
        if (row.code != bp2) continue;
        Parts::Set(p.parameter, row.part);
        p.Label(row.shortlabel);
        // Only properties that can be graded get a sub-sub-parameter; for rows such as the
        // thickness it stays empty and is left out of the label.
        if (row.gradedName) {
            std::string name;
            MakeBatchParaString4(name, bp.BP1, bp.BP2, bp.BP4, cell);
            Parts::Set(p.subsub, name);
        }
        return;
    }
}

void ContactParts(Parts& p, const BatchParameter& bp, const ContactParameters& contact) {
    // Codes 103 and 104 get a text only when a filter is set and its value doesn't depend on
    // wavelength. In the other cases both the parameter and the short label stay empty.
    const bool constantFilter = contact.opticalFilter != 0 && contact.wavelengthIndependent != 0;
    // Decides whether the filter is worded as a transmission or a reflection. Code 103 is then the
    // quantity itself and code 104 its complement to 1.
    const bool transmission = contact.transmission == 1;
    switch (bp.BP2) {
        case 100:
            Parts::Set(p.parameter, "Surf. Rec. Vel. Electrons[cm/s]"), p.Label("surf.rec.vel.elec.[cm/s]");
            break;
        case 101: Parts::Set(p.parameter, "Surf. Rec. Vel. Holes[cm/s]"), p.Label("surf.rec.vel.hole[cm/s]"); break;
        case 102:
            // A flat-band contact gets no parameter text for the work function, so the label stops
            // at the contact's name. The short label is set in both cases.
            if (contact.flatband == 0) Parts::Set(p.parameter, "Metal work function[eV]");
            p.Label("work function[eV]");
            break;
        case 103:
            if (constantFilter) {
                Parts::Set(p.parameter, transmission ? "transmission T" : "reflection R");
                p.Label(p.parameter);
            }
            break;
        case 104:
            if (constantFilter) {
                Parts::Set(p.parameter, transmission ? "1-transmission" : "1-reflection");
                p.Label(p.parameter);
            }
            break;
        case 105: Parts::Set(p.parameter, "Relative Mass of Electrons"), p.Label("rel.mass elec."); break;
        case 106: Parts::Set(p.parameter, "Relative Mass of Holes"), p.Label("rel.mass hole"); break;
        case 107: Parts::Set(p.parameter, "Intra-band tunneling ?"), p.Label("intraband tunnel?"); break;
        default: break;
    }
}

void InterfaceDefectSub(Parts& p, int bp3, const EnergyDistribution& e) {
    const EnergyPhrases phrases = PhrasesOf(e.type);
    switch (bp3) {
        case 15: Parts::Set(p.sub, "capt. cross sect. electrons[cm\xB2]"); break;
        case 16: Parts::Set(p.sub, "capt. cross sect. holes[cm\xB2]"); break;
        case 17: {
            // The table starts at reference 4 and ends at 9, hence the subtraction of 4 below:
            // reference 5 takes entry 1, "above Ei left [eV]".
            static constexpr std::array<std::pair<const char*, const char*>, 6> kReferences = {{
                {"below lowest EC [eV]", "Et-EC_min [eV]"},
                {"above Ei left [eV]", "Et-Ei_left [eV]"},
                {"above Ei right [eV]", "Et-Ei_right [eV]"},
                {"above EV left [eV]", "Et-EV_left [eV]"},
                {"above EV right [eV]", "Et-EV_right [eV]"},
                {"above middle IF gap [eV]", "Et-E_mid_interface [eV]"},
            }};
            // The fallback for references outside 4 to 9. It has to be set first, because the
            // range test below is also what keeps the index within the six entries.
            std::pair<const char*, const char*> r{"above highest EV [eV]", "Et-EV_max [eV]"};
            if (InRange(e.reference, 4, 9)) r = kReferences[static_cast<std::size_t>(e.reference - 4)];
            Parts::Set(p.sub, phrases.level + r.first);
            p.Label(r.second);
            break;
        }
        case 18: Parts::Set(p.sub, "total density [1/cm\xB2]"), p.Label("total density [1/cm2]"); break;
        case 19: Parts::Set(p.sub, phrases.width), p.Label("E_char[eV]"); break;
        case 20: Parts::Set(p.sub, "Relative Mass of Electrons"), p.Label("rel.mass elec."); break;
        case 21: Parts::Set(p.sub, "Relative Mass of Holes"), p.Label("rel.mass hole"); break;
        case 22: Parts::Set(p.sub, "Tunneling to IF-traps ?"), p.Label("tunnel to IF-traps?"); break;
        // The literal is split after \xB2 on purpose: a hex escape takes in all the hex digits
        // that follow it, and the 'e' of "eV" is one.
        case 28: Parts::Set(p.sub, "peak defect density [1/cm\xB2" "eV]"), p.Label("peak density [1/cm\xB2" "eV]"); break;
        default: break;
    }
}

void InterfaceParts(Parts& p, const BatchParameter& bp, const InterfaceParameters& iface) {
    const int bp2 = bp.BP2;
    // BP2 = 200 is defect index 0 and is shown as "Defect 1". This range is tested first, so codes
    // 203 to 205 reach their own branches only while MAX_NUM_IFDEFECTS is at most 3.
    if (bp2 >= 200 && bp2 < 200 + MAX_NUM_IFDEFECTS) {
        Parts::Set(p.parameter, "Defect " + std::to_string(bp2 - 199));
        InterfaceDefectSub(p, bp.BP3, iface.IFdefect[static_cast<std::size_t>(bp2 - 200)].energydistribution);
    } else if (bp2 == 203) {
        Parts::Set(p.parameter, "Relative Mass of Electrons"), p.Label("rel.mass elec.");
    } else if (bp2 == 204) {
        Parts::Set(p.parameter, "Relative Mass of Holes"), p.Label("rel.mass hole");
    } else if (bp2 == 205) {
        Parts::Set(p.parameter, "Intra-band tunneling ?"), p.Label("intraband tunnel?");
    }
}

// Runs after MakeParts has put the working point's name into the sub-sub-parameter. Most cases
// leave it there; the two model cases may replace it with the name of a model parameter.
void IlluminationParts(Parts& p, const BatchParameter& bp) {
    switch (bp.BP2) {
        case 300: Parts::Set(p.parameter, "dark ?"), p.Label("dark?]"); break;
        case 301: Parts::Set(p.parameter, "from left ?"), p.Label("illumination from left?"); break;
        case 302: Parts::Set(p.parameter, "filter ND value"), p.Label("filter ND value"); break;
        case 303: Parts::Set(p.parameter, "ND filter transmission [-]"), p.Label("ND filter transmission [-]"); break;
        case 304:
            Parts::Set(p.parameter, "spectrumcutoff");
            // The comma joins both calls into one statement, so the `if` governs the short label
            // as well. Split into two statements, these lines would need braces.
            if (bp.BP3 == 23) Parts::Set(p.sub, "on ?"), p.Label("spectrumcutoff?]");
            if (bp.BP3 == 24) Parts::Set(p.sub, "short lambda [nm]"), p.Label("short lambda [nm]");
            if (bp.BP3 == 25) Parts::Set(p.sub, "long lambda [nm]"), p.Label("long lambda [nm]");
            break;
        case 305:
            Parts::Set(p.parameter, "Monochromator");
            if (bp.BP3 == 26) Parts::Set(p.sub, "photon flux [#/cm2.s]"), p.Label("photon flux [#/cm2.s]");
            if (bp.BP3 == 27) Parts::Set(p.sub, "photon power [W/cm2]"), p.Label("photon power [W/cm2]");
            break;
        case 306: Parts::Set(p.parameter, "generation file attenuation (%)"), p.Label("file attenuation [%]"); break;
        case 307: Parts::Set(p.parameter, "spectrum file"), p.Label("spectrum file"); break;
        case 308: Parts::Set(p.parameter, "generation file"), p.Label("generation file"); break;
        case 310:
            Parts::Set(p.parameter, "model for spectrum");
            ModelNames(p, bp, 41, 45, 201);
            break;
        case 311:
            Parts::Set(p.parameter, "model for generation G(x)");
            ModelNames(p, bp, 51, 57, 201);
            break;
        default: break;
    }
}

// The object part already reads "Allow tunneling", so the parameter names just the mechanism,
// whereas the short label has to be a full phrase.
void TunnellingParts(Parts& p, int bp2) {
    switch (bp2) {
        case 400: Parts::Set(p.parameter, "Band to band"), p.Label("Allow band to band tunneling"); break;
        case 401: Parts::Set(p.parameter, "Intraband"), p.Label("Allow intraband tunneling"); break;
        case 402: Parts::Set(p.parameter, "Interface defect"), p.Label("Allow iface def tunneling"); break;
        case 403: Parts::Set(p.parameter, "Contact"), p.Label("Allow contact tunneling"); break;
        default: break;
    }
}

// The initial working point's objects name their working point as level 4 = 11 does.
constexpr const char* kInitialWorkpoint = "initial workpoint";

// `object` is the code of the ordinary object (10, 17 or 20), which lets one case serve it and its
// initial twin (26, 27 or 28). The initial ones return before the lookup.
std::string WorkpointName(const BatchParameter& bp, const CellDefinition& cell, int object, bool initial) {
    if (initial) return kInitialWorkpoint;
    std::string name;
    MakeBatchParaString4(name, object, bp.BP2, bp.BP4, cell);
    return name;
}

// The range tests come before the switch. Layer codes must therefore end below 7 and interface
// codes below 17, or they would hide the cases for the contacts and the voltage.
Parts MakeParts(const BatchParameter& bp, const CellDefinition& cell) {
    Parts p;
    const int bp1 = bp.BP1;
    if (bp1 >= 0 && bp1 < MAX_NUM_LAYERS) {
        p.object = NumberedName(cell.layer[static_cast<std::size_t>(bp1)].name, 'L', bp1 + 1);
        LayerParts(p, bp, cell);
        return p;
    }
    // Interface codes start at 11: BP1 = 12 reads interface[1] and is shown as "(I2)".
    if (bp1 >= 11 && bp1 < 11 + MAX_NUM_INTERFACES) {
        const InterfaceParameters& iface = cell.interface[static_cast<std::size_t>(bp1 - 11)];
        p.object = NumberedName(iface.interfacename, 'I', bp1 - 10);
        InterfaceParts(p, bp, iface);
        return p;
    }
    switch (bp1) {
        case 7:
        case 8:
            Parts::Set(p.object, bp1 == 7 ? "left contact" : "right contact");
            ContactParts(p, bp, bp1 == 7 ? cell.leftContact : cell.rightContact);
            break;
        case 9: Parts::Set(p.object, "internal reflectance"), p.Label("internal reflectance"); break;
        case 10:
        case 26:
            Parts::Set(p.object, "temperature [K]"), p.Label("temperature [K]");
            Parts::Set(p.subsub, WorkpointName(bp, cell, 10, bp1 == 26));
            break;
        case 17:
        case 27:
            Parts::Set(p.object, "voltage [V]"), p.Label("voltage [V]");
            Parts::Set(p.subsub, WorkpointName(bp, cell, 17, bp1 == 27));
            break;
        case 18: Parts::Set(p.object, "frequency [Hz]"), p.Label("frequency [Hz]"); break;
        case 19: Parts::Set(p.object, "Rs [Ohm.cm2]"), p.Label("Rs [Ohm.cm2]"); break;
        case 20:
        case 28:
            Parts::Set(p.object, "illumination");
            // Has to come before IlluminationParts, whose model cases read this text as a fallback
            // for the short label or overwrite it with a parameter's name.
            Parts::Set(p.subsub, WorkpointName(bp, cell, 20, bp1 == 28));
            IlluminationParts(p, bp);
            break;
        case 21: Parts::Set(p.object, "internal transmission"), p.Label("internal transmission"); break;
        case 22: Parts::Set(p.object, "Rsh [Ohm.cm2]"), p.Label("Rsh [Ohm.cm2]"); break;
        case 23: Parts::Set(p.object, "Gsh [S/cm2]"), p.Label("Gsh [S/cm2]"); break;
        case 24: Parts::Set(p.object, "initial workpoint file"), p.Label("initial workpoint file"); break;
        case 25:
            Parts::Set(p.object, "Allow tunneling");
            TunnellingParts(p, bp.BP2);
            break;
        default: break;
    }
    return p;
}

}  // namespace

void MakeSeperateBatchParasStrings(std::string& object, std::string& parameter, std::string& subparameter,
                                   std::string& subsubparameter, const BatchParameter& bp, const CellDefinition& cell,
                                   std::string& shortlabel) {
    // All five outputs are replaced, with an empty string for a part that isn't set, so nothing
    // from an earlier row remains in them.
    Parts p = MakeParts(bp, cell);
    object = std::move(p.object);
    parameter = std::move(p.parameter);
    subparameter = std::move(p.sub);
    subsubparameter = std::move(p.subsub);
    shortlabel = std::move(p.shortlabel);
}

void MakeBatchParasString(std::string& out, const BatchParameter& bp, double value, const CellDefinition& cell,
                          int withValue) {
    Parts p = MakeParts(bp, cell);
    out = p.object;
    // The object was copied first, without a prefix. BP2 = 24 on a second layer named "CdTe" gives
    // "CdTe (L2)>>Relative Mass of Electrons", with no trace of the two empty parts.
    for (const std::string* part : {&p.parameter, &p.sub, &p.subsub}) {
        if (part->empty()) continue;
        std::string prefixed = ">>" + *part;
        // The prefix counts towards the limit of the single part; the joined text is cut
        // separately below.
        Cut(prefixed);
        out += prefixed;
    }
    Cut(out);
    if (withValue != 0) {
        out += ":\t";
        // Both flags are needed for a file name. A row that steps over numbers from a list goes to
        // the other branch and prints `value`.
        if (bp.fromlist != 0 && bp.filenamevalues != 0) {
            // An index outside the list, such as one below 0, leaves the text after the tab empty
            // instead of reading past the names.
            if (bp.actualindex >= 0 && static_cast<std::size_t>(bp.actualindex) < bp.valuelistChartype.size())
                out += bp.valuelistChartype[static_cast<std::size_t>(bp.actualindex)];
        } else {
            char number[64];
            // Ten characters wide: 1.5 gives " 1.500e+00" with a leading blank and -1.5 gives
            // "-1.500e+00", so the two signs line up.
            std::snprintf(number, sizeof number, "%10.3e", value);
            out += number;
        }
    }
    Cut(out);
}
