// Reading recorded values, the texts of recorder rows and the recording files.
#include "batch/recording_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "batch/recorder_codes.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/line_writer.h"
#include "model/simulation_record.h"
#include "results/header.h"
#include "results/writers.h"
#include "ui/ui.h"

namespace {

// Reads recorded values out of the stored steps, builds the texts that describe recorder rows, and
// writes recordings to files. Property codes drive all three: SlotOf maps a code to the array that
// holds its profile, the text table gives its name and unit, and getRecordData returns a single
// value or a view of a profile. record_naar_file puts these together for one record type, with a
// column per quantity for single values and a table per quantity for profiles.
// RecordsOfRecordedSteps pairs records with steps, so that position s means the same step
// everywhere.
bool InRange(int code, int low, int high) { return code >= low && code <= high; }

// Gives null for an index outside the array, so the nested lookups in SlotOf can stop at the first
// bad layer, defect or level code. The pointer refers to the element itself and lasts as long as
// the array.
template <typename T, std::size_t N>
const T* Pick(const std::array<T, N>& a, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < N ? &a[static_cast<std::size_t>(i)] : nullptr;
}

// The slot of a profile row, null when the row has none.
const RecordData* SlotOf(const RecorderParameter& d, const RecordedStep& s) {
    // The codes come from the recorder row unchecked. Those that serve as layer, defect or level
    // index go through Pick, while an index computed from a property code already tested by range
    // is used directly.
    const int p = d.property;
    const int L = d.layer;
    const int D = d.defect;
    const int V = d.level;
    const bool meta = D == REC_DEFECT_METADEFECT1 || D == REC_DEFECT_METADEFECT2;
    // Counts from the first metastable code and is used only where meta holds.
    const int m = D - REC_DEFECT_METADEFECT1;
    const bool all = L == REC_LAYER_ALL;
    // Code 69 is kept with the band profiles, although its neighbours 70 to 72 are in
    // cellgeneration.
    if (InRange(p, 10, 31) || p == 69) return Pick(s.bandprofile, BandSlotOfCode(p));
    if (p == 60) return &s.cellgeneration[0];
    // Entry 0 belongs to code 60, so 70, 71 and 72 take entries 1, 2 and 3.
    if (InRange(p, 70, 72)) return &s.cellgeneration[static_cast<std::size_t>(p - 69)];
    if (InRange(p, 61, 68)) {
        // The first two rates are stored in the reverse order of their codes: 61 is at 1 and 62 at
        // 0. From 63 on the index is the code minus 61, so 65 is at 4.
        const int rate = p == 61 ? 1 : p == 62 ? 0 : p - 61;
        const auto* layer = Pick(s.levelrate[static_cast<std::size_t>(rate)], L);
        const auto* defect = layer != nullptr ? Pick(*layer, D) : nullptr;
        return defect != nullptr ? Pick(*defect, V) : nullptr;
    }
    if (p == 50 || p == 51) {
        const auto k = static_cast<std::size_t>(p - 50);
        // Metastable occupations have no level index, so the level code is ignored here.
        if (meta) {
            const auto* layer = Pick(s.metaoccupation[k], L);
            return layer != nullptr ? Pick(*layer, m) : nullptr;
        }
        const auto* layer = Pick(s.occupation[k], L);
        const auto* defect = layer != nullptr ? Pick(*layer, D) : nullptr;
        return defect != nullptr ? Pick(*defect, V) : nullptr;
    }
    if (InRange(p, 80, 86) || InRange(p, 890, 893)) {
        // Codes 80 to 86 become 0 to 6 and 890 to 893 become 7 to 10. Each takes two slots, real
        // before imaginary: the imaginary part of 891 has q = 8 and slot 17.
        const int q = p <= 86 ? p - 80 : 7 + p - 890;
        return &s.acprofile[static_cast<std::size_t>(2 * q + (L == REC_LAYER_AC_REAL ? 0 : 1))];
    }
    if (InRange(p, 130, 144)) return &s.materialprofile[static_cast<std::size_t>(p - 130)];
    if (p == 145) {
        if (meta) {
            // Values for all layers together have arrays of their own without a layer index, so
            // this choice must be handled before the layer code is used as one.
            if (all) return Pick(s.metadensityall, m);
            const auto* layer = Pick(s.metadensity, L);
            return layer != nullptr ? Pick(*layer, m) : nullptr;
        }
        if (all) return Pick(s.defectdensityall, D);
        const auto* layer = Pick(s.defectdensity, L);
        return layer != nullptr ? Pick(*layer, D) : nullptr;
    }
    if (InRange(p, 146, 148)) return &s.recombcoef[static_cast<std::size_t>(p - 146)];
    if (p == 149) {
        if (all) {
            const auto* defect = Pick(s.defectenergyall, D);
            return defect != nullptr ? Pick(*defect, V) : nullptr;
        }
        const auto* layer = Pick(s.defectenergy, L);
        const auto* defect = layer != nullptr ? Pick(*layer, D) : nullptr;
        return defect != nullptr ? Pick(*defect, V) : nullptr;
    }
    if (p == 150 && meta) {
        // The level code holds a transition from 20 to 24 here, so 22 becomes index 2.
        if (all) return Pick(s.activationenergyall[static_cast<std::size_t>(m)], V - 20);
        const auto* layer = Pick(s.activationenergy, L);
        return layer != nullptr ? Pick((*layer)[static_cast<std::size_t>(m)], V - 20) : nullptr;
    }
    // Group codes such as 73 or 87 end here, as do codes of single values; getRecordData then
    // reports the profile as not assigned.
    return nullptr;
}

// One row of the text table. The short name is null where the full name also serves on an axis.
struct PropertyText {
    int code;
    const char* name;
    const char* shortName;
    const char* unit;
};

// Indexed by record type, so the order must follow the type codes.
constexpr std::array<const char*, NUMBER_OF_RECORD_TYPES> TYPE_NAMES{
    "Cell characteristics", "EB",        "Generation",     "Occupation", "AC",
    "General properties",   "Interface", "Cell definition"};

// Rows are found by code, so their order is free. A code without a row, such as the group codes 0,
// 73 and 101, makes MakeRecordText fail. The escapes in the units are single bytes and not UTF-8,
// and the character after one must not be a hexadecimal digit, or it would become part of the
// escape.
constexpr PropertyText PROPERTY_TEXTS[] = {
    {1, "eta", nullptr, "(%)"},
    {2, "Jsc", nullptr, "(mA/cm2)"},
    {3, "Voc", nullptr, "(V)"},
    {4, "FF", nullptr, "(%)"},
    {5, "V_MPP", nullptr, "(V)"},
    {6, "J_MPP", nullptr, "(mA/cm2)"},
    {10, "VB", nullptr, "(eV)"},
    {11, "CB", nullptr, "(eV)"},
    {12, "Fn", nullptr, "(eV)"},
    {13, "Fp", nullptr, "(eV)"},
    {14, "n", nullptr, "(1/cm3)"},
    {15, "p", nullptr, "(1/cm3)"},
    {16, "rho(defect)", nullptr, "(1/cm3)"},
    {17, "doping", nullptr, "(1/cm3)"},
    {18, "rho", nullptr, "(1/cm3)"},
    {19, "E", nullptr, "(V/cm)"},
    {20, "jn", nullptr, "(mA/cm2)"},
    {21, "jp", nullptr, "(mA/cm2)"},
    {22, "jtot", nullptr, "(mA/cm2)"},
    {23, "generation", nullptr, "(#/cm3.s)"},
    {24, "recombination", nullptr, "(#/cm3.s)"},
    {25, "cumulative generation", "cum. generation", "(mA/cm\xB2)"},
    {26, "cumulative rec L to R", "cum. rec L to R", "(mA/cm\xB2)"},
    {27, "cumulative rec L to R", "cum. rec L to R", "(mA/cm\xB2)"},
    {28, "cumulative rec R to L", "cum. rec R to L", "(mA/cm\xB2)"},
    {30, "jn [tunnel]", nullptr, "(mA/cm2)"},
    {31, "jp [tunnel]", nullptr, "(mA/cm2)"},
    {50, "f_t(electrons)", nullptr, ""},
    {51, "f_t(holes)", nullptr, ""},
    {60, "Geh", nullptr, "(#/cm3.s)"},
    {61, "IPV Gn", nullptr, "(#/cm3.s)"},
    {62, "IPV Gp", nullptr, "(#/cm3.s)"},
    {63, "electron emission", nullptr, "(#/cm3.s)"},
    {64, "hole emission", nullptr, "(#/cm3.s)"},
    {65, "electron capture", nullptr, "(#/cm3.s)"},
    {66, "hole capture", nullptr, "(#/cm3.s)"},
    {67, "net elec generation", nullptr, "(#/cm3.s)"},
    {68, "net hole generation", nullptr, "(#/cm3.s)"},
    {69, "Rec_tot", nullptr, "(#/cm3.s)"},
    {70, "Rec_SRH", nullptr, "(#/cm3.s)"},
    {71, "Rec_Rad", nullptr, "(#/cm3.s)"},
    {72, "Rec_auger", nullptr, "(#/cm3.s)"},
    {80, "jn", nullptr, "(mA/cm2)"},
    {81, "jp", nullptr, "(mA/cm2)"},
    {82, "jdispl", nullptr, "(mA/cm2)"},
    {83, "j", nullptr, "(mA/cm2)"},
    {84, "psi", nullptr, "(#kT/q)"},
    {85, "Fn", nullptr, "(#kT/q)"},
    {86, "Fp", nullptr, "(#kT/q)"},
    {890, "n", nullptr, "(1/cm3)"},
    {891, "p", nullptr, "(1/cm3)"},
    {892, "rho_defect/q", nullptr, "(1/cm3)"},
    {893, "rho_total/q", nullptr, "(1/cm3)"},
    {90, "J [total]", nullptr, "(mA/cm2)"},
    {91, "C [total]", nullptr, "(nF/cm2)"},
    {92, "G [total]", nullptr, "(S/cm2)"},
    {93, "G/w [total]", nullptr, "(S.s/cm2)"},
    {94, "Jrec [total bulk]", nullptr, "(mA/cm2)"},
    {95, "Jrec [SRH]", nullptr, "(mA/cm2)"},
    {96, "Jrec [radiative]", nullptr, "(mA/cm2)"},
    {97, "Jrec [Auger]", nullptr, "(mA/cm2)"},
    {98, "J_IFR [all interfaces]", nullptr, "(mA/cm2)"},
    {99, "Jrec left contact", nullptr, "(mA/cm2)"},
    {100, "Jrec right contact", nullptr, "(mA/cm2)"},
    {102, "Jrec [total]", nullptr, "(mA/cm2)"},
    {110, "jn1", nullptr, "(mA/cm2)"},
    {111, "jn2", nullptr, "(mA/cm2)"},
    {112, "jp1", nullptr, "(mA/cm2)"},
    {113, "jp2", nullptr, "(mA/cm2)"},
    {114, "jn1[with tunnel]", nullptr, "(mA/cm2)"},
    {115, "jn2[with tunnel]", nullptr, "(mA/cm2)"},
    {116, "jp1[with tunnel]", nullptr, "(mA/cm2)"},
    {117, "jp2[with tunnel]", nullptr, "(mA/cm2)"},
    {118, "js", nullptr, "(mA/cm2)"},
    {119, "Pi", nullptr, "(C/cm2)"},
    {120, "f_t_IF(electrons)", nullptr, ""},
    {121, "f_t_IF(holes)", nullptr, ""},
    {130, "composition", nullptr, ""},
    {131, "Eg", nullptr, "eV"},
    {132, "Chi", nullptr, "eV"},
    {133, "epsilon", nullptr, ""},
    {134, "NC", nullptr, "1/cm\xB3"},
    {135, "NV", nullptr, "1/cm\xB3"},
    {136, "electron th.velocity", nullptr, "cm/s"},
    {137, "hole th.velocity", nullptr, "cm/s"},
    {138, "electron mobility", nullptr, "cm\xB2/V/s"},
    {139, "hole mobility", nullptr, "cm\xB2/V/s"},
    {140, "electron mass", nullptr, "(rel.)"},
    {141, "hole mass", nullptr, "(rel.)"},
    {142, "ND", nullptr, "1/cm\xB3"},
    {143, "NA", nullptr, "1/cm\xB3"},
    {144, "ND-NA", nullptr, "1/cm\xB3"},
    {145, "Nt", nullptr, "1/cm\xB3"},
    {146, "radiative rec. coef.", nullptr, "cm\xB3/s"},
    {147, "electron Auger coef.", nullptr, "cm6/s"},
    {148, "hole Auger coef.", nullptr, "cm6/s"},
    {149, "Et", nullptr, "eV [above VB]"},
    {150, "Eact", nullptr, "eV"},
};

// Null tells the caller that the code has no text; otherwise the result points into the constant
// table.
const PropertyText* TextOf(int code) {
    for (const PropertyText& t : PROPERTY_TEXTS)
        if (t.code == code) return &t;
    return nullptr;
}

// Transition code 20 is at index 0, in the same order as the entries of the transition ring.
constexpr std::array<const char*, 5> TRANSITION_NAMES{"TR", "EC", "EE", "HC", "HE"};

std::string Numbered(const char* what, int n) { return std::string(what) + " " + std::to_string(n); }

// Cell format and batch-value format of the recording files.
std::string Cell(double v) {
    // Pads to at least 16 characters, so 0.5 has two leading spaces; not-a-number comes out as
    // text of the same width.
    char b[64];
    std::snprintf(b, sizeof b, "%16.8e", v);
    return b;
}
std::string BatchValue(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%10.3e", v);
    return b;
}

// What differs between the files of the record types: the file pattern, the header code and the
// dialog title are handed to the result writer.
struct TypeFile {
    const char* pattern;
    int header;
    const char* kindText;
    const char* dialogTitle;
};
// Indexed by record type, like TYPE_NAMES.
constexpr std::array<TypeFile, NUMBER_OF_RECORD_TYPES> TYPE_FILES{{
    {"*.iv", HEADER_IV, "IV-characteristics", "Select a file to save IV-characteristics"},
    {"*.eb", HEADER_ENERGYBANDS, "recorded EB-data", "Select a file to save recorded EB-data"},
    {"*.gen", HEADER_GENERATION, "recorded generation data", "Select a file to save recorded generation data"},
    {"*.occ", HEADER_OCCUPATION, "recorded occupation data", "Select a file to save recorded occupation data"},
    {"*.ac", HEADER_AC, "recorded AC-data", "Select a file to save recorded AC-data"},
    {"*.gnr", HEADER_GENERAL, "recorded properties", "Select a file to save recorded properties"},
    {"*.ifr", HEADER_INTERFACE, "recorded interface data", "Select a file to save recorded interface data"},
    {"*.rcd", HEADER_GRADING, "recorded CellDefinition-data", "Select a file to save recorded CellDefinition-data"},
}};

constexpr const char* INCOMPLETE = "Warning: not all the requested data could be recorded, and have been put to NaN";

// Bounds the stored count, as it is used to index the fixed arrays of batch parameters and their
// values.
int BatchRows(const RecordingResults& r) { return std::clamp(r.batchdef.nbp, 0, MAX_NUM_BATCHPARAMETERS); }

// Writes one line per batch parameter with a column per record, in the same column order as the
// table that follows it. The records must come from RecordsOfRecordedSteps for the columns to
// match.
void WriteBlock(int file, const RecordingResults& r, const std::vector<const SimulationRecord*>& records) {
    int n = 1;
    // Varied definition files count as the first batch parameter, so stored parameter 0 is then
    // printed as "bp 2".
    if (r.firstrecord != nullptr && r.firstrecord->deffilebatch == 1) {
        std::string line = "bp 1:";
        for (const SimulationRecord* rec : records) line += "\t" + (rec != nullptr ? rec->deffilename : std::string());
        WriteLine_RTE_dependent(file, line);
        n = 2;
    }
    for (int k = 0; k < BatchRows(r); ++k, ++n) {
        std::string line = "bp " + std::to_string(n) + ":";
        // A step without a record still gets its column, filled with not-a-number, so that later
        // columns do not shift.
        for (const SimulationRecord* rec : records)
            line += "\t" + BatchValue(rec != nullptr ? rec->batchactualvalue[static_cast<std::size_t>(k)] : NAN);
        WriteLine_RTE_dependent(file, line);
    }
}

// Appends the indices of the rows of this type in recorder order; the headings and the values both
// follow this list.
void Rows(RecordingResults& r, int type, std::vector<int>& rows) {
    const int count = std::clamp(r.recorddef.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int k = 0; k < count; ++k)
        if (r.recorddef.rp[static_cast<std::size_t>(k)].type == type) rows.push_back(k);
}

}  // namespace

// The simulation record of each step: records are matched to steps by their step number, so a
// step whose calculation made no record cannot shift the later ones. Steps after the last one with
// a record are left out.
std::vector<const SimulationRecord*> RecordsOfRecordedSteps(const RecordingResults& r) {
    std::vector<const SimulationRecord*> records(static_cast<std::size_t>(std::max(r.stepcount, 0)), nullptr);
    std::size_t last = 0;
    for (const SimulationRecord* rec = r.firstrecord; rec != nullptr; rec = rec->next.get()) {
        // Records made while nothing was being recorded have no stored step to belong to.
        if (rec->recording == 0) continue;
        // Step numbers start at 1 and the vector at 0.
        const int s = rec->batchstepnumber - 1;
        // Step numbers outside the recording are passed over, and when two records carry the same
        // number the first in the chain is kept.
        if (s < 0 || s >= r.stepcount || records[static_cast<std::size_t>(s)] != nullptr) continue;
        records[static_cast<std::size_t>(s)] = rec;
        last = std::max(last, static_cast<std::size_t>(s) + 1);
    }
    // With five steps and records for 1, 2 and 4, the result has four entries and the third is
    // null.
    records.resize(last);
    return records;
}

// Optional hook: while it is null, RecordingWritesType decides from the recorder rows.
int (*recordingTypeTicked)(int type) = nullptr;

bool RecordingWritesType(const RecordingResults& results, int type) {
    // When set, the hook alone decides, even for a type that has no row in the recorder.
    if (recordingTypeTicked != nullptr) return recordingTypeTicked(type) != 0;
    const int count = std::clamp(results.recorddef.rpteller, 0, MAX_NUM_RECORDERPARAMETERS);
    for (int k = 0; k < count; ++k)
        if (results.recorddef.rp[static_cast<std::size_t>(k)].type == type) return true;
    return false;
}

// Works in two ways. For types 0, 5 and 6 the value itself is returned and the slot is left alone.
// For the other types the result is -1 and the profile is handed over through the slot, which the
// caller must supply.
double getRecordData(RecorderParameter def, const RecordedStep& step, RecordView* slot) {
    const int p = def.property;
    if (def.type == 0 || def.type == 5 || def.type == 6) {
        if (InRange(p, 1, 6)) return step.cellchar[static_cast<std::size_t>(p - 1)];
        // Codes 90 to 100 take entries 0 to 10 and 102 takes entry 11. The group code 101 between
        // them has no value and falls through to -2.
        if (InRange(p, 90, 100)) return step.general[static_cast<std::size_t>(p - 90)];
        if (p == 102) return step.general[11];
        // For interface quantities the layer code is the interface index, and it is tested here
        // because recorder rows may hold other codes.
        if (InRange(p, 110, 119) && InRange(def.layer, 0, MAX_NUM_INTERFACES - 1))
            return step.ifvalue[static_cast<std::size_t>(p - 110)][static_cast<std::size_t>(def.layer)];
        if ((p == 120 || p == 121) && InRange(def.layer, 0, MAX_NUM_INTERFACES - 1) &&
            InRange(def.defect, 0, MAX_NUM_IFDEFECTS - 1))
            return step.ifoccupation[static_cast<std::size_t>(p - 120)][static_cast<std::size_t>(def.layer)]
                                    [static_cast<std::size_t>(def.defect)];
        // Reached when the property or its interface or defect code matches no stored value.
        return -2.0;
    }
    if (slot == nullptr) return -1.0;
    // The slot is cleared right after this lookup, so a view that is used again cannot keep the
    // pointer of an earlier row.
    const RecordData* data = SlotOf(def, step);
    *slot = RecordView{};
    // The view points into the step and copies nothing, so the step must stay alive and unchanged
    // while the view is in use.
    if (data != nullptr && data->assigned != 0) {
        slot->data = data->values.data();
        // Limits the count to the values that are really stored, since readers index the data by
        // it.
        slot->count = std::min(data->count, static_cast<int>(data->values.size()));
        slot->assigned = 1;
    }
    return -1.0;
}

// Builds the description of a row in the recorder's text field and, if asked, the axis text. Layer
// and interface names come from the active cell and not from the recording. On -1 both texts keep
// their old contents, so the result must be checked before they are used.
int MakeRecordText(Recorder& recorder, int index, std::string* axistext) {
    if (index < 0 || index >= MAX_NUM_RECORDERPARAMETERS) return -1;
    const RecorderParameter& r = recorder.rp[static_cast<std::size_t>(index)];
    if (!InRange(r.type, 0, NUMBER_OF_RECORD_TYPES - 1)) return -1;
    const PropertyText* property = TextOf(r.property);
    // Group codes stop here, as they stand for several quantities and have no name or unit of
    // their own.
    if (property == nullptr) return -1;
    const int L = r.layer;
    const int D = r.defect;
    const int V = r.level;
    // A row for both ac parts is refused because a text describes one part.
    if (L == REC_LAYER_AC_BOTH || (L > REC_LAYER_ALL) || L < -1) return -1;
    // Asking for the axis text also puts the short name, where there is one, into the recorder's
    // text.
    std::string name = axistext != nullptr && property->shortName != nullptr ? property->shortName : property->name;
    std::string unit = property->unit;
    // Only transition TR, code 20, is given relative to the valence band; the other four keep the
    // plain unit.
    if (r.property == 150 && V == 20) unit = "eV [above VB]";
    std::string layerPart;
    std::string defectPart;
    std::string levelPart;
    // The number of parts in the text: 2 for type and name, 3 with a layer, interface or ac part,
    // 4 with a defect and 5 with a level.
    int count = 2;
    const int layers = zonnecel.numberoflayers;
    if (L >= 0 && L <= REC_LAYER_LAST && r.type == 6) {
        // The cell has one interface fewer than layers. An interface outside it, or one without a
        // name, is called by its number counted from 1.
        const bool named = L < layers - 1 && L < MAX_NUM_INTERFACES &&
                           !zonnecel.interface[static_cast<std::size_t>(L)].interfacename.empty();
        layerPart =
            named ? zonnecel.interface[static_cast<std::size_t>(L)].interfacename : Numbered("interface", L + 1);
        count = 3;
        if (D >= 0 && (r.property == 120 || r.property == 121)) {
            defectPart = Numbered("defect", D + 1);
            count = 4;
        }
    } else if (L >= 0 && L <= REC_LAYER_LAST) {
        // A layer that the active cell no longer has is still described, by its number counted
        // from 1.
        const bool named = L < layers && L < MAX_NUM_LAYERS;
        layerPart = named ? zonnecel.layer[static_cast<std::size_t>(L)].name : Numbered("layer", L + 1);
        defectPart = Numbered("defect", D + 1);
        levelPart = Numbered("level", V + 1);
        count = 5;
    } else if (L == REC_LAYER_AC_REAL || L == REC_LAYER_AC_IMAGINARY) {
        layerPart = L == REC_LAYER_AC_REAL ? "re" : "im";
        count = 3;
    } else if (L == REC_LAYER_ALL) {
        layerPart = "all layers";
        defectPart = Numbered("defect", D + 1);
        count = 5;
        if (V != -1) levelPart = Numbered("level", V + 1);
    }
    // Code -1 means no defect, which the numbering above would have turned into "defect 0".
    if (D == -1) defectPart.clear();
    // Replaces the numbered texts, since a metastable code is no defect index and its level code,
    // if 20 to 24, names a transition.
    if (D == REC_DEFECT_METADEFECT1 || D == REC_DEFECT_METADEFECT2) {
        defectPart = D == REC_DEFECT_METADEFECT1 ? "Metastable 1" : "Metastable 2";
        levelPart = InRange(V, 20, 24) ? TRANSITION_NAMES[static_cast<std::size_t>(V - 20)] : "";
    }
    if (V == -1) levelPart.clear();
    std::string text = std::string(TYPE_NAMES[static_cast<std::size_t>(r.type)]) + ": " + name;
    if (count >= 3) text += " - " + layerPart;
    if (count == 4 || count == 5) text += " - " + defectPart;
    // Property 50 in layer 0 named "abs" with defect 1 and level 0 gives "Occupation:
    // f_t(electrons) - abs - defect 2 - level 1".
    if (count == 5 && V != -1) text += " - " + levelPart;
    // Cuts the description to 255 characters.
    recorder.text = text.substr(0, 255);
    if (axistext != nullptr) {
        std::string axis = name + " " + unit;
        // Every axis text becomes exactly 29 characters: "Jsc (mA/cm2)" has 12 and gets 17 spaces,
        // while a longer text is cut.
        axis.resize(29, ' ');
        *axistext = axis;
    }
    return 1;
}

void WriteParameterBlok(int file, const RecordingResults* results) {
    if (results == nullptr) return;
    WriteBlock(file, *results, RecordsOfRecordedSteps(*results));
}

// Writes the rows of one record type: header, recorder settings, batch settings, then the data.
// The results are not const because MakeRecordText stores each description in the recorder itself.
// The steps must hold an entry for each position in the record list.
int record_naar_file(int mode, int file, int type, RecordingResults* results) {
    if (results == nullptr || results->stepcount <= 0 || results->firstrecord == nullptr) {
        ui::MessagePopup(RECORDING_FILES_TITLE, "No recording made yet: nothing to save or show");
        return -1;
    }
    // The type indexes the table of file kinds below.
    if (!InRange(type, 0, NUMBER_OF_RECORD_TYPES - 1)) return -1;
    RecordingResults& r = *results;
    const TypeFile& kind = TYPE_FILES[static_cast<std::size_t>(type)];
    const ResultWriterKind writerKind{kind.pattern, kind.dialogTitle, &VELDO_RESULTS_DIRECTORY, RECORDING_FILES_TITLE,
                                      "No recording made yet: nothing to save or show"};
    ResultOutput out;
    const int opened = out.open(mode, file, writerKind);
    // A result of 0 or less means there is no output to write to, and it is passed on unchanged.
    if (opened <= 0) return opened;
    const SimulationRecord& first = *r.firstrecord;
    WriteOutputHeaderWith(out.handle(), &first, kind.header, 1, 0, 0.0);
    if (type == 0) {
        // The step is taken from the first two bias points; with fewer than two it is printed as
        // not-a-number.
        const double step = first.iv_as.size() >= 2 ? first.iv_as[1] - first.iv_as[0] : NAN;
        out.line("");
        out.line("Stepsize for IV-simulation:\t" + BatchValue(step) + "\tV");
        out.line("");
    }
    std::vector<int> rows;
    Rows(r, type, rows);
    out.line("");
    out.line("*** Overview of recorder settings ***");
    out.line("");
    for (int k : rows)
        if (MakeRecordText(r.recorddef, k, nullptr) > 0) out.line(r.recorddef.text);
    out.line("");
    out.line("");
    out.line("*** Overview of batch settings ***");
    out.line("");
    const bool deffiles = first.deffilebatch == 1;
    int n = 1;
    if (deffiles) {
        out.line("batch parameter 1:\tDefinition files varied");
        n = 2;
    }
    const int nbp = BatchRows(r);
    // k is the index in the arrays and n the number in the file; they differ by 2 when definition
    // files are varied, else by 1.
    for (int k = 0; k < nbp; ++k, ++n) {
        const BatchParameter& bp = r.batchdef.bp[static_cast<std::size_t>(k)];
        const std::string& label = first.batchparameterstrings[static_cast<std::size_t>(k)];
        // Keeps the label up to its first colon; without a colon the whole label is used.
        const std::string name = label.substr(0, label.find(':'));
        const std::string number = std::to_string(n);
        if (bp.fromlist == 0)
            out.line("batch parameter " + number + ":\t" + name + ":\tfrom\t" + BatchValue(bp.startvalue) + "\tto\t" +
                     BatchValue(bp.stopvalue) + "\t" + (bp.logarithmic == 1 ? "Logaritmic" : "Linear"));
        else if (bp.listsaved == 0)
            out.line("bp " + number + ":\t" + name + ":\ttaken from an unsaved list");
        else
            out.line("batch parameter " + number + ":\t" + name + ":\ttaken from a bdf-file:\t" + bp.filename);
    }
    out.line("");
    out.line("");
    out.line("*** The recorded data ***");
    out.line("");
    const std::vector<const SimulationRecord*> records = RecordsOfRecordedSteps(r);
    if (type == 0 || type == 5 || type == 6) {
        std::string heading = "i";
        // The number of "bp" columns must equal what each data line writes below, including the
        // one for definition files.
        for (int j = 1; j <= nbp + (deffiles ? 1 : 0); ++j) heading += "\tbp " + std::to_string(j);
        std::string axis;
        for (int k : rows)
            if (MakeRecordText(r.recorddef, k, &axis) > 0)
                heading += "\t" + axis;
            else
                heading += "\t";
        out.line(heading);
        bool incomplete = false;
        for (std::size_t s = 0; s < records.size(); ++s) {
            const SimulationRecord* rec = records[s];
            std::string line = std::to_string(s + 1);
            if (deffiles) line += "\t" + (rec != nullptr ? rec->deffilename : std::string());
            for (int c = 0; c < nbp; ++c) {
                const BatchParameter& bp = r.batchdef.bp[static_cast<std::size_t>(c)];
                const double value = rec != nullptr ? rec->batchactualvalue[static_cast<std::size_t>(c)] : NAN;
                const auto name = static_cast<long>(value);
                // For such a parameter the batch value is an index into the list of names, so 2.0
                // prints the third name. A value outside the list is printed as a number.
                if (bp.filenamevalues == 1 && !std::isnan(value) && name >= 0 &&
                    static_cast<std::size_t>(name) < bp.valuelistChartype.size())
                    line += "\t" + bp.valuelistChartype[static_cast<std::size_t>(name)];
                else
                    line += "\t" + Cell(value);
            }
            for (int k : rows) {
                const double value = getRecordData(r.recorddef.rp[static_cast<std::size_t>(k)], r.steps[s], nullptr);
                // One not-a-number among the recorded values is enough for the warning below the
                // table; batch values do not count.
                if (std::isnan(value)) incomplete = true;
                line += "\t" + Cell(value);
            }
            out.line(line);
        }
        if (incomplete) {
            out.line("");
            out.line(INCOMPLETE);
        }
    } else {
        out.line("* The mesh: x(um) *");
        out.line("");
        WriteBlock(out.handle(), r, records);
        int M = 0;
        // The tables get as many lines as the largest mesh among the steps, because the mesh can
        // differ from step to step.
        for (std::size_t s = 0; s < records.size(); ++s) M = std::max(M, r.steps[s].mesh.N);
        M = std::clamp(M, 0, MAX_NUM_MESHPOINTS);
        for (int i = 0; i < M; ++i) {
            std::string line = std::to_string(i + 1);
            for (std::size_t s = 0; s < records.size(); ++s) {
                const MeshData& mesh = r.steps[s].mesh;
                // Past the end of a shorter mesh the position is 0, whereas the data tables below
                // show not-a-number there.
                line += "\t" + Cell(i < mesh.N ? mesh.x_um[static_cast<std::size_t>(i)] : 0.0);
            }
            out.line(line);
        }
        out.line("");
        out.line("");
        out.line("");
        int p = 1;
        // One view per step, used again for each quantity, since getRecordData clears a view
        // before filling it.
        std::vector<RecordView> views(records.size());
        for (int k : rows) {
            std::string axis;
            const bool texts = MakeRecordText(r.recorddef, k, &axis) > 0;
            out.line("");
            out.line("* Parameter " + std::to_string(p++) + ":\t" + axis + " *");
            // After a failed call the text field still describes an earlier row, so an empty text
            // is written instead.
            out.line("* " + (texts ? r.recorddef.text : std::string()) + " *");
            out.line("");
            WriteBlock(out.handle(), r, records);
            bool incomplete = false;
            for (std::size_t s = 0; s < records.size(); ++s) {
                getRecordData(r.recorddef.rp[static_cast<std::size_t>(k)], r.steps[s], &views[s]);
                // Only a step without the profile sets the warning; a profile shorter than the
                // mesh does not.
                if (views[s].assigned == 0) incomplete = true;
            }
            for (int i = 0; i < M; ++i) {
                std::string line = std::to_string(i + 1);
                // Tests the view before its data is read, as an unassigned one has no values to
                // point to.
                for (const RecordView& v : views) line += "\t" + Cell(v.assigned != 0 && i < v.count ? v.data[i] : NAN);
                out.line(line);
            }
            if (incomplete) {
                out.line("");
                out.line(INCOMPLETE);
            }
            out.line("");
            out.line("");
            out.line("");
        }
    }
    // The result of closing the output becomes the result of the whole call.
    return out.finish();
}
