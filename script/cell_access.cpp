/*
 * Turns the dot-separated parts of a script's set or get argument into a place in the global cell
 * `zonnecel`, then stores or returns a value there. ArgumentToCellParameterValue passes the parts
 * to the contact, layer or interface resolver, and the layer resolver passes defects on. A
 * resolver answers with a kind and a CellFieldLocation, which SetValueToCellParameter or
 * CellParameterValueToGetVariable must receive together. Words that change several fields at once
 * are written during resolving and answer with an empty location. Failures are reported where they
 * are found and travel on as a refused location, which becomes -1.
 */
#include "script/cell_access.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

#include "editor/cell_edit.h"
#include "model/capacities.h"
#include "model/cell.h"
#include "model/energy_distribution.h"
#include "model/error_log.h"
#include "model/layer.h"
#include "model/metastable.h"
#include "model/profile.h"
#include "optics/absorption_models.h"
#include "script/cell_words.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "ui/format.h"

namespace {

constexpr int SET = CELL_ACCESS_SET;

constexpr const char* SET_TITLE = "Error whilst processing set command in script";
constexpr const char* SETGET_TITLE = "Error whilst processing set/get command in script";
constexpr const char* NOT_POSITIVE_ECHAR = "Characteristic energy must be positive";

void Report(const char* title, const std::string& line, const std::string& detail) {
    VELDOErrorMessage(title, "Script command: " + line + "\n" + detail);
}

// For failures that have already been reported: it gives no message itself, and the storing or
// returning step turns the refusal into -1 without a second one.
CellFieldLocation Refused(int* kind) {
    *kind = CELL_KIND_NONE;
    CellFieldLocation refused;
    refused.refused = true;
    return refused;
}

CellFieldLocation RefusedWith(int* kind, const char* title, const std::string& line, const std::string& detail) {
    Report(title, line, detail);
    return Refused(kind);
}

// An empty location that is not a refusal, so the later step returns 0. It serves words that have
// no effect and also words whose writing the resolver has already done.
CellFieldLocation Nothing(int* kind) {
    *kind = CELL_KIND_NONE;
    return {};
}

// A field of the given kind.
template <typename Field>
CellFieldLocation At(int* kind, int k, Field field) {
    *kind = k;
    // The kind and the pointer type must agree, for example CELL_KIND_REAL with a double*. The
    // storing step asks for the type that belongs to the kind and writes nothing when the location
    // holds another.
    CellFieldLocation location;
    location.field = field;
    return location;
}

// The capacity is the longest text a set accepts, in characters; a longer one is refused when it
// is stored, not cut off.
CellFieldLocation Text(int* kind, std::string* text, int capacity) {
    return At(kind, CELL_KIND_TEXT, CellTextField{text, static_cast<std::size_t>(capacity)});
}

// An integer field; a set stores `fixed` (-1: the number of the value text).
CellFieldLocation Integer(int* kind, int* integerValue, int* field, int fixed) {
    *integerValue = fixed;
    return At(kind, CELL_KIND_INTEGER, field);
}

// The value text of a command line, comments removed.
std::string ValueOfLine(const std::string& line) {
    // Resolvers that write at once get only the whole line, not the value text, so they take the
    // value out of the line again here. The null arguments are the parts of the line that are not
    // wanted.
    std::string copy = line;
    std::string value;
    DecomposeScriptCommandLine(copy, nullptr, nullptr, &value);
    RemoveCommentsFromValue(value);
    return value;
}

std::string Trimmed(const std::string& text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    // For text that is all white space b and e meet at the end, and the result is an empty string.
    return text.substr(b, e - b);
}

// A plain decimal number taking the whole text (white space around it aside).
bool PlainNumber(const std::string& text, double& number) {
    std::string t = Trimmed(text);
    // std::from_chars does not accept a leading plus sign, so one is taken off first: "+2.5" reads
    // as 2.5, while "++2.5" is refused.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    if (t.empty() || t[0] == '+') return false;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, number);
    // The end test refuses trailing text, as in "12abc". The finite test is needed because
    // from_chars also reads words such as "inf" and "nan", which can get here behind a sign as
    // "-inf".
    return ec == std::errc() && ptr == end && std::isfinite(number);
}

// Reads the number a set stores: a plain number that takes the whole value text, or a script
// variable. An empty or unreadable value is reported and gives false.
bool ReadSetNumber(const std::string& valueText, const std::string& line, double& number) {
    const std::string text = Trimmed(valueText);
    if (text.empty()) {
        Report(SET_TITLE, line, "No value given");
        return false;
    }
    // The first character decides how the text is read. A digit, sign or point commits it to being
    // a number, so "12abc" is reported as a bad number and is not looked up as a variable.
    const char c = text[0];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.') {
        if (PlainNumber(text, number)) return true;
        Report(SET_TITLE, line, "Value not recognised as a number: " + text);
        return false;
    }
    bool ok = false;
    number = ScriptValueToNumerical(text, &theScript, line, &ok);
    if (!ok) return false;  // reported by the reader
    // A script variable can hold the result of a calculation, so its value is tested for being
    // finite just as a written number is.
    if (!std::isfinite(number)) {
        Report(SET_TITLE, line, "Value not recognised as a finite number: " + text);
        return false;
    }
    return true;
}

// The number is read as a double first, so integer fields accept the same spellings and script
// variables as real ones; a number that TruncateToInt cannot turn into an int is reported.
bool ReadSetInteger(const std::string& valueText, const std::string& line, int& whole) {
    double number = 0.0;
    if (!ReadSetNumber(valueText, line, number)) return false;
    if (TruncateToInt(number, whole)) return true;
    Report(SET_TITLE, line, "Value not recognised as a whole number: " + Trimmed(valueText));
    return false;
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
    const std::string other(b);
    // The sizes are compared first because this form of std::equal reads as many characters from
    // the second text as the first one has.
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The value of a graded property the script reaches: at the left end for a profile over
// position, else that of pure material A.
double& ReachedValue(Profile& profile) {
    // The result is a reference into the profile, and callers keep its address in a location. The
    // choice is made at this moment: a later change of `dependence` does not move an address
    // already taken.
    return profile.dependence == DEPENDENCE_POSITION ? profile.left : profile.pureA;
}

// The value or the grading file of a graded property.
CellFieldLocation Graded(int* kind, Profile& profile, bool file, int accessMode) {
    if (file) {
        CellFieldLocation location = Text(kind, &profile.gradingfile, MAX_FILENAME_LENGTH);
        // Lets the value "filename" stand for the script's current file name; the replacement is
        // made when the text is stored.
        location.scriptFileNameWord = true;
        if (accessMode == SET) {
            // The switches are only noted here. They are written after the file name has been
            // accepted, so a refused name leaves the law and the file state as they were.
            location.alsoSet(&profile.law, LAW_FROM_FILE);
            location.alsoSet(&profile.filestate, 0);
        }
        return location;
    }
    CellFieldLocation location = At(kind, CELL_KIND_REAL, &ReachedValue(profile));
    // Storing a number in a profile that takes its values from a file returns it to the uniform
    // law, as the file would otherwise still be the source. The other laws are kept.
    if (accessMode == SET && profile.law == LAW_FROM_FILE) location.alsoSet(&profile.law, LAW_UNIFORM);
    return location;
}

// A density written by script into a density profile, and into the pure-material value that a
// uniform composition takes it from.
void WriteDensity(Profile& nt, double density, int compositionLaw) {
    // Two fields may be written: for a profile over position in a layer of uniform composition, a
    // density of 1e15 goes to `left` and also to `pureA`. For LAW_UNIFORM_PURE_B the second one is
    // `pureB`.
    ReachedValue(nt) = density;
    if (compositionLaw == LAW_UNIFORM) nt.pureA = density;
    if (compositionLaw == LAW_UNIFORM_PURE_B) nt.pureB = density;
}

// The distribution types that are refused for a defect whose characteristic energy is not above
// zero.
bool IsDistributed(int type) {
    return type == ENERGYDISTR_UNIFORM || type == ENERGYDISTR_GAUSS || type == ENERGYDISTR_CBTAIL ||
           type == ENERGYDISTR_VBTAIL;
}

// A peak-to-total ratio that turns a density into a peak density and back.
bool UsableRatio(double ratio) { return std::isfinite(ratio) && ratio > 0.0; }

// The words of the part after a first part.
std::span<const CellWord> WordsAfter(CellWordId first) {
    for (const CellWord& w : CellFirstWords())
        if (w.id == first) return w.next;
    // With no such first word the list is empty, and a search in it finds nothing.
    return {};
}

// A word of a switch-and-masses list: the switch with the word's value, or a mass.
CellFieldLocation SwitchOrMass(int* kind, int* integerValue, const CellWord& w, int* onOff, double* me, double* mh) {
    if (w.id == CellWordId::Switch) return Integer(kind, integerValue, onOff, w.value);
    // Whatever is neither the switch nor the electron mass is taken as the hole mass, so the word
    // lists passed in here should hold just these three sorts.
    return At(kind, CELL_KIND_REAL, w.id == CellWordId::ElectronMass ? me : mh);
}

// ---- contacts ------------------------------------------------------------------------------

constexpr const char* CONTACT_TITLE = "Error whilst processing set/get contact command in script";

}  // namespace

// The list has a fixed size and a switch beyond it is dropped without a message. The resolvers
// here note at most two for one location; one that needs more must have room in `switches`.
void CellFieldLocation::alsoSet(int* target, int value) {
    if (switchCount < static_cast<int>(switches.size()))
        switches[static_cast<std::size_t>(switchCount++)] = {target, value};
}

// Reads the first run of digits, wherever it stands: "layer12" gives 12, "layer2b3" gives 2 and
// "layer" gives -1. Callers check the result against their own range, which also turns away the
// -1.
int NumberInPart(const std::string& part) {
    std::size_t i = 0;
    while (i < part.size() && !std::isdigit(static_cast<unsigned char>(part[i]))) ++i;
    if (i == part.size()) return -1;
    long long number = 0;
    for (; i < part.size() && std::isdigit(static_cast<unsigned char>(part[i])); ++i) {
        number = number * 10 + (part[i] - '0');
        // Stopping here keeps the sum within long long however many digits follow. "9999999999"
        // gives INT_MAX, which the callers' range checks then refuse.
        if (number > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(number);
}

// Both outputs are reset first, so they have a known value on every path. An unknown first part is
// not reported here: the kind becomes none and the location is empty but not refused, unlike
// unknown words further down, most of which give a message.
CellFieldLocation ArgumentToCellParameterValue(int* kind, const std::string& part1, const std::string& part2,
                                               const std::string& part3, const std::string& part4, int* integerValue,
                                               int accessMode, const std::string& commandLine,
                                               const std::string& valueText, int* refresh) {
    *integerValue = -1;
    *refresh = 0;
    const CellWord* first = MatchCellWord(CellFirstWords(), part1, accessMode);
    if (first == nullptr) return Nothing(kind);
    switch (first->id) {
        case CellWordId::Contact:
            return ArgumentToContactParameter(kind, part1, part2, part3, part4, integerValue, accessMode, commandLine,
                                              valueText);
        case CellWordId::Layer:
            return ArgumentToLayerParameter(kind, part1, part2, part3, part4, integerValue, accessMode, commandLine,
                                            valueText, refresh);
        case CellWordId::Interface:
            return ArgumentToInterfaceParameter(kind, part1, part2, part3, part4, integerValue, accessMode, commandLine,
                                                refresh);
        default: break;
    }
    return Nothing(kind);
}

CellFieldLocation ArgumentToContactParameter(int* kind, const std::string& part1, const std::string& part2,
                                             const std::string& part3, const std::string& /*part4*/, int* integerValue,
                                             int accessMode, const std::string& commandLine,
                                             const std::string& /*valueText*/) {
    *integerValue = -1;
    // The side is read from the eighth character of the first part, so "contactleft" gives 'l' and
    // "contactRight" gives 'r'. A shorter part gives the null character, which is refused below.
    const char side = part1.size() > 7 ? static_cast<char>(std::tolower(static_cast<unsigned char>(part1[7]))) : '\0';
    if (side != 'l' && side != 'r')
        return RefusedWith(kind, CONTACT_TITLE, commandLine, "contact side not recognised" + part1);
    ContactParameters& c = side == 'l' ? zonnecel.leftContact : zonnecel.rightContact;
    const bool set = accessMode == SET;
    const CellWord* w = MatchCellWord(WordsAfter(CellWordId::Contact), part2, accessMode);
    if (w == nullptr)
        return RefusedWith(kind, CONTACT_TITLE, commandLine, "Argument not recognised" + part2 + "." + part3);
    switch (w->id) {
        case CellWordId::Sn: return At(kind, CELL_KIND_REAL, &c.Sn);
        case CellWordId::Sp: return At(kind, CELL_KIND_REAL, &c.Sp);
        case CellWordId::WorkFunction: return At(kind, CELL_KIND_REAL, &c.Fi_m);
        case CellWordId::FlatBand: {
            // Without a third part the number offered for storing is the one already there, so a
            // set leaves a value of 0 or more unchanged and a get reads it. The optical filter
            // below works the same way.
            if (part3.empty()) return Integer(kind, integerValue, &c.flatband, c.flatband);
            const CellWord* v = MatchCellWord(w->next, part3, accessMode);
            if (v == nullptr)
                return RefusedWith(kind, "Error whilst processing set/get flatband command in script", commandLine,
                                   "Argument not recognised: " + part3);
            // The word chooses between two fields of the contact, and its table value is the
            // number that a set stores in it.
            return Integer(kind, integerValue, v->id == CellWordId::Recalculate ? &c.recalculate : &c.flatband,
                           v->value);
        }
        case CellWordId::Tunneling: {
            const CellWord* v = MatchCellWord(w->next, part3, accessMode);
            if (v == nullptr)
                return RefusedWith(kind, "Error whilst processing set/get contact tunneling command in script",
                                   commandLine, "Argument not recognised: " + part3);
            return SwitchOrMass(kind, integerValue, *v, &c.tunnelingToContact, &c.me, &c.mh);
        }
        case CellWordId::OpticalFilter: {
            if (part3.empty()) return Integer(kind, integerValue, &c.opticalFilter, c.opticalFilter);
            const CellWord* v = MatchCellWord(w->next, part3, accessMode);
            if (v == nullptr)
                return RefusedWith(kind, "Error whilst processing set/get contact.optical command in script",
                                   commandLine, "Argument not recognised: " + part3);
            // The plain switch word returns here, before the line below that turns the filter on,
            // so it can also switch the filter off.
            if (v->id == CellWordId::Switch) return Integer(kind, integerValue, &c.opticalFilter, v->value);
            CellFieldLocation location;
            if (v->id == CellWordId::FilterMode) {
                location = Integer(kind, integerValue, &c.transmission, v->value);
            } else if (v->id == CellWordId::FilterValue) {
                location = At(kind, CELL_KIND_REAL, &c.filterValue);
                // Giving a single filter value marks the filter as independent of wavelength, and
                // giving a file marks it as dependent, so the one set last is the one in force.
                if (set) location.alsoSet(&c.wavelengthIndependent, 1);
            } else {
                location = Text(kind, &c.filterfile, MAX_FILENAME_LENGTH);
                location.scriptFileNameWord = true;
                if (set) location.alsoSet(&c.wavelengthIndependent, 0);
            }
            // Setting any detail of the filter also turns it on. For a filter file the order of
            // storing is the text, then wavelengthIndependent = 0, then opticalFilter = 1.
            if (set) location.alsoSet(&c.opticalFilter, 1);
            return location;
        }
        default: break;
    }
    return RefusedWith(kind, CONTACT_TITLE, commandLine, "Argument not recognised" + part2 + "." + part3);
}

// ---- interfaces ----------------------------------------------------------------------------

namespace {

constexpr const char* IFDEFECT_TITLE = "Error whilst processing set/get IF defect command in script";

// The words of one interface defect (`words`: those of the third part).
CellFieldLocation InterfaceDefect(int* kind, InterfaceRecombinationParameters& d, std::span<const CellWord> words,
                                  const std::string& part3, const std::string& part4, int* integerValue, int accessMode,
                                  const std::string& commandLine) {
    // A location names one main field. Sets that must change two fields together, such as a
    // density and its peak, are therefore written in this function and answered with Nothing.
    const bool set = accessMode == SET;
    EnergyDistribution& e = d.energydistribution;
    const CellWord* w = MatchCellWord(words, part3, accessMode);
    if (w == nullptr) return RefusedWith(kind, IFDEFECT_TITLE, commandLine, "Argument not recognised: " + part3);
    switch (w->id) {
        case CellWordId::Distribution:
            // Tested before the type is changed, so a refused command leaves the defect as it was.
            // The negated comparison also catches NaN.
            if (IsDistributed(w->value) && !(e.Ekar > 0.0))
                return RefusedWith(kind, SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
            e.type = w->value;
            // The ratio of peak to total density depends on the distribution, so it is
            // recalculated once the new type is in place.
            DeterminePeakToTotal(&e);
            return Nothing(kind);
        // The -1 makes the storing step read the type's number from the value text, where the
        // words of the case above carry their number with them.
        case CellWordId::EnergyDistribution: return Integer(kind, integerValue, &e.type, -1);
        case CellWordId::Charge: d.defecttype = w->value; return Nothing(kind);
        case CellWordId::ChargeType: return Integer(kind, integerValue, &d.defecttype, -1);
        case CellWordId::Reference: e.reference = w->value; return Nothing(kind);
        case CellWordId::ReferenceLevel: return Integer(kind, integerValue, &e.reference, -1);
        case CellWordId::Et: return At(kind, CELL_KIND_REAL, &e.Et);
        case CellWordId::Echar: {
            CellFieldLocation location = At(kind, CELL_KIND_REAL, &e.Ekar);
            if (set) {
                // The field is not written yet, so the check and the recalculation of the ratio
                // are left as orders to the storing step: refuse a value that is not above zero,
                // then update the ratio of this distribution.
                location.mustBePositive = true;
                location.ratioOf = &e;
            }
            return location;
        }
        case CellWordId::Capture: {
            const CellWord* carrier = MatchCellWord(w->next, part4, accessMode);
            const bool electron = carrier != nullptr && carrier->id == CellWordId::Electron;
            if (set) {
                double v = 0.0;
                // The value is read before the carrier word is judged, so an unreadable number is
                // always reported. With a good number an unknown carrier changes nothing on a set,
                // while a get reports it.
                if (!ReadSetNumber(ValueOfLine(commandLine), commandLine, v)) return Refused(kind);
                if (carrier == nullptr) return Nothing(kind);
                // The script has one cross-section per carrier, so a set gives the left and right
                // sides of the interface the same number. A get returns the right one.
                if (electron)
                    d.sigma_nleft = d.sigma_nright = v;
                else
                    d.sigma_pleft = d.sigma_pright = v;
                return Nothing(kind);
            }
            if (carrier == nullptr)
                return RefusedWith(kind, IFDEFECT_TITLE, commandLine, "Argument not recognised: " + part4);
            return At(kind, CELL_KIND_REAL, electron ? &d.sigma_nright : &d.sigma_pright);
        }
        case CellWordId::Ntotal: {
            if (!set) return At(kind, CELL_KIND_REAL, &d.Ntotal);
            double v = 0.0;
            if (!ReadSetNumber(ValueOfLine(commandLine), commandLine, v)) return Refused(kind);
            if (!std::isfinite(e.peaktototal))
                return RefusedWith(kind, SET_TITLE, commandLine, "The peak-to-total ratio of the defect is not finite");
            d.Ntotal = v;
            // Both densities are stored, so each set must update the other. With a ratio of 4, a
            // total of 1e10 gives a peak of 4e10. As the ratio only multiplies here, it need only
            // be finite.
            d.N = v * e.peaktototal;
            return Nothing(kind);
        }
        case CellWordId::Npeak: {
            if (!set) return At(kind, CELL_KIND_REAL, &d.N);
            double v = 0.0;
            if (!ReadSetNumber(ValueOfLine(commandLine), commandLine, v)) return Refused(kind);
            // This direction divides, so the ratio must also be above zero. With a ratio of 4, a
            // peak of 4e10 gives a total of 1e10. The test comes before either density is written.
            if (!UsableRatio(e.peaktototal))
                return RefusedWith(kind, SET_TITLE, commandLine,
                                   "The peak-to-total ratio of the defect must be positive");
            d.N = v;
            d.Ntotal = v / e.peaktototal;
            return Nothing(kind);
        }
        case CellWordId::Tunneling: {
            const CellWord* v = MatchCellWord(w->next, part4, accessMode);
            if (v == nullptr)
                return RefusedWith(kind, "Error whilst processing set/get IF defect tunneling command in script",
                                   commandLine, "Argument not recognised: " + part4);
            return SwitchOrMass(kind, integerValue, *v, &d.tunnelingToTrap, &d.me, &d.mh);
        }
        default: break;
    }
    return RefusedWith(kind, IFDEFECT_TITLE, commandLine, "Argument not recognised: " + part3);
}

// Clamping keeps every number that passes a range check against this count inside the layer array,
// whatever count the cell holds.
int LayerCount() { return std::clamp(zonnecel.numberoflayers, 0, MAX_NUM_LAYERS); }

}  // namespace

CellFieldLocation ArgumentToInterfaceParameter(int* kind, const std::string& part1, const std::string& part2,
                                               const std::string& part3, const std::string& part4, int* integerValue,
                                               int accessMode, const std::string& commandLine, int* refresh) {
    *integerValue = -1;
    // Interfaces lie between layers, so there is one fewer: three layers give interfaces 1 and 2,
    // kept at indices 0 and 1. The maximum with 0 covers a cell without layers, where every number
    // is refused.
    const int interfaces = std::max(LayerCount() - 1, 0);
    const int number = NumberInPart(part1);
    if (number < 1 || number > interfaces)
        return RefusedWith(kind, SETGET_TITLE, commandLine,
                           ui::Format("Interface number %i should be positive and < %i", number, interfaces));
    InterfaceParameters& f = zonnecel.interface[static_cast<std::size_t>(number - 1)];
    const CellWord* w = MatchCellWord(WordsAfter(CellWordId::Interface), part2, accessMode);
    // An unmatched word gets the id Interface, which none of the tests below handles, so it falls
    // through to the final message. Beyond those tests `w` is therefore known not to be null.
    const CellWordId id = w != nullptr ? w->id : CellWordId::Interface;
    if (id == CellWordId::Name) {
        // Asks the storing step to copy the cell to `current_cell` and prepare the cell panel
        // again after the new name is in place.
        if (accessMode == SET) *refresh = 1;
        return Text(kind, &f.interfacename, MAX_LAYERNAME_LENGTH);
    }
    if (id == CellWordId::IntrabandTunneling) {
        const CellWord* v = MatchCellWord(w->next, part3, accessMode);
        if (v == nullptr)
            return RefusedWith(kind, "Error whilst processing set/get intraband tunneling command in script",
                               commandLine, "Argument not recognised: " + part3);
        return SwitchOrMass(kind, integerValue, *v, &f.IBtunneling, &f.me, &f.mh);
    }
    if (id == CellWordId::InterfaceDefect) {
        // Scripts count defects from 1 and only up to the number in use at this interface; a set
        // cannot add one.
        const int defects = std::clamp(f.numberofIFdefects, 0, MAX_NUM_IFDEFECTS);
        const int k = NumberInPart(part2);
        if (k < 1 || k > defects)
            return RefusedWith(kind, "Error whilst processing set/get interface defect command in script", commandLine,
                               ui::Format("IF defect number %i out of range (should be >0 and <= %i)", k, defects));
        return InterfaceDefect(kind, f.IFdefect[static_cast<std::size_t>(k - 1)], w->next, part3, part4, integerValue,
                               accessMode, commandLine);
    }
    return RefusedWith(kind, "Error whilst processing set/get interface command in script", commandLine,
                       "Argument not recognised: " + part2 + "." + part3);
}

// ---- layers --------------------------------------------------------------------------------

namespace {

// The graded properties of a layer by the index of their word.
Profile* GradedProperty(LayerParameters& layer, int index) {
    MaterialParameters& m = layer.material;
    // The order is a contract with the word table, whose value for each graded word is the index
    // here: 0 is the composition, 1 is Eg and 11 is Nd. The clamp keeps a stray value inside the
    // array.
    const std::array<Profile*, 12> properties{&layer.composition, &m.Eg,     &m.chi,  &m.eps,  &m.Nc, &m.Nv,
                                              &m.v_th_n,          &m.v_th_p, &m.mu_n, &m.mu_p, &m.Na, &m.Nd};
    return properties[static_cast<std::size_t>(std::clamp(index, 0, 11))];
}

// Index 0 is K_rad, 1 is c_n_auger, and any other number gives c_p_auger.
Profile* RecombinationProperty(LayerParameters& layer, int index) {
    MaterialParameters& m = layer.material;
    if (index == 0) return &m.K_rad;
    return index == 1 ? &m.c_n_auger : &m.c_p_auger;
}

// The value or (a third part that is the word's "file") the grading file of a graded property.
CellFieldLocation GradedWord(int* kind, const CellWord& w, Profile& profile, const std::string& part3, int accessMode) {
    const CellWord* v = MatchCellWord(w.next, part3, accessMode);
    // Only the file word leads to the file name. An empty or unknown third part reaches the number
    // and gives no message.
    return Graded(kind, profile, v != nullptr && v->id == CellWordId::File, accessMode);
}

// The absorption model of pure material A or B and its submodels.
CellFieldLocation AbsorptionModelWord(int* kind, const CellWord& w, LayerAbsorption& a, const std::string& part3,
                                      const std::string& part4, int* integerValue, int accessMode) {
    const bool set = accessMode == SET;
    // A word with a negative value is accepted but has no effect; otherwise 0 means pure material
    // A and a positive value B.
    if (w.value < 0) return Nothing(kind);
    AbsorptionModel& model = w.value == 0 ? a.absorptionmodelA : a.absorptionmodelB;
    int* source = w.value == 0 ? &a.absorptionsourceA : &a.absorptionsourceB;
    const CellWord* v = part3.empty() ? nullptr : MatchCellWord(w.next, part3, accessMode);
    // Naming the model alone, or with its "on" word, is a command: a set writes the absorption
    // source, 0 when no third part is given. There is nothing to read, so a get answers with an
    // empty location.
    if (part3.empty() || (v != nullptr && v->id == CellWordId::ModelOn))
        return set ? Integer(kind, integerValue, source, v != nullptr ? v->value : 0) : Nothing(kind);
    if (v == nullptr) return Nothing(kind);
    if (v->id == CellWordId::ModelOff) return Integer(kind, integerValue, source, v->value);
    // The word carries a submodel number, not a position, so it is translated first; the clamp
    // then keeps the position within the submodel array.
    const int index =
        std::clamp(AbsorptionModelNumberToAbsorptionIndex(v->value), 0, NUMBER_OF_ABSORPTION_SUBMODELS - 1);
    ModelParameters& sub = model.submodels[static_cast<std::size_t>(index)];
    const CellWord* p = MatchCellWord(v->next, part4, accessMode);
    if (p != nullptr && p->id == CellWordId::SubmodelParameter) {
        *integerValue = -1;
        // The value of a parameter word is its place in the submodel's `values`, and the number to
        // store comes from the value text.
        return At(kind, CELL_KIND_REAL, &sub.values[static_cast<std::size_t>(p->value)]);
    }
    *kind = CELL_KIND_NONE;
    if (!set) return {};
    // A submodel without a parameter is switched: the "off" word stores its own value in `inuse`,
    // and any other fourth part, or none, stores 1.
    return Integer(kind, integerValue, &sub.inuse, p != nullptr && p->id == CellWordId::ModelOff ? p->value : 1);
}

// The absorption constants and file of pure material A as the first versions of the program
// kept them.
CellFieldLocation TraditionalAbsorption(int* kind, const CellWord& w, LayerAbsorption& a, const std::string& part3,
                                        int accessMode, const std::string& commandLine) {
    const bool set = accessMode == SET;
    const CellWord* v = MatchCellWord(w.next, part3, accessMode);
    if (v == nullptr)
        return RefusedWith(kind,
                           "Error whilst processing traditional (VELDO<=3.3.06) set/get layer.absorptioncommand in "
                           "script",
                           commandLine, "Argument not recognised" + part3);
    CellFieldLocation location;
    if (v->id == CellWordId::TraditionalA) {
        location = At(kind, CELL_KIND_REAL, &a.traditionalA_pureA);
        // The constants A and B select source 0 and the file selects source 1, so the last of them
        // to be set decides where the absorption comes from. A get leaves the source alone.
        if (set) location.alsoSet(&a.absorptionsourceA, 0);
    } else if (v->id == CellWordId::TraditionalB) {
        location = At(kind, CELL_KIND_REAL, &a.traditionalB_pureA);
        if (set) location.alsoSet(&a.absorptionsourceA, 0);
    } else {
        location = Text(kind, &a.absorptionfileA, MAX_FILENAME_LENGTH);
        // As with the other switches, this one is written only after the file name has been
        // accepted.
        if (set) location.alsoSet(&a.absorptionsourceA, 1);
    }
    return location;
}

}  // namespace

CellFieldLocation ArgumentToLayerParameter(int* kind, const std::string& part1, const std::string& part2,
                                           const std::string& part3, const std::string& part4, int* integerValue,
                                           int accessMode, const std::string& commandLine,
                                           const std::string& /*valueText*/, int* refresh) {
    *integerValue = -1;
    *refresh = 0;
    const bool set = accessMode == SET;
    // The number of layers in use, not the size of the array, limits what a script can reach;
    // layer 1 is at index 0.
    const int layers = LayerCount();
    const int number = NumberInPart(part1);
    if (number < 1 || number > layers)
        return RefusedWith(kind, SETGET_TITLE, commandLine,
                           ui::Format("Layer number %i should be positive and < %i", number, layers));
    LayerParameters& layer = zonnecel.layer[static_cast<std::size_t>(number - 1)];
    MaterialParameters& m = layer.material;
    LayerAbsorption& a = m.absorption;
    const CellWord* w = MatchCellWord(WordsAfter(CellWordId::Layer), part2, accessMode);
    // As with interfaces, an unmatched word gets an id that no case handles and ends at the
    // message below. Inside the cases that use it, `w` is not null.
    const CellWordId id = w != nullptr ? w->id : CellWordId::Layer;
    switch (id) {
        case CellWordId::Defect:
            // The two defect resolvers are not given `integerValue`. It keeps the -1 set above, so
            // when they return an integer field the storing step reads its number from the value
            // text.
            return ArgumentToDefectParameter(&layer, kind, part2, part3, part4, accessMode, commandLine);
        case CellWordId::MetaDefect:
            return ArgumentToMetaDefectParameter(&layer, kind, part2, part3, part4, accessMode, commandLine);
        case CellWordId::Name:
            if (set) *refresh = 1;
            return Text(kind, &layer.name, MAX_LAYERNAME_LENGTH);
        case CellWordId::Thickness: return At(kind, CELL_KIND_REAL, &m.d);
        // The table value of the word picks the profile, so one case serves the composition and
        // the eleven graded material properties.
        case CellWordId::Graded: return GradedWord(kind, *w, *GradedProperty(layer, w->value), part3, accessMode);
        case CellWordId::Tunneling: {
            const CellWord* v = MatchCellWord(w->next, part3, accessMode);
            if (v == nullptr)
                return RefusedWith(kind, "Error whilst processing set/get layer tunneling command in script",
                                   commandLine, "Argument not recognised: " + part3);
            if (v->id == CellWordId::Switch) return Integer(kind, integerValue, &m.TunnelingInLayer, v->value);
            // The masses take the value rule of graded properties; their grading file is not named.
            return Graded(kind, v->id == CellWordId::ElectronMass ? m.Massn : m.Massp, false, accessMode);
        }
        case CellWordId::Recombination:
            return GradedWord(kind, *w, *RecombinationProperty(layer, w->value), part3, accessMode);
        case CellWordId::AbsorptionFile: {
            // The sign convention of the absorption model words holds here too: negative has no
            // effect, 0 is material A and positive is B.
            if (w->value < 0) return Nothing(kind);
            CellFieldLocation location =
                Text(kind, w->value == 0 ? &a.absorptionfileA : &a.absorptionfileB, MAX_FILENAME_LENGTH);
            // Naming an absorption file also selects it as the source for that material, once the
            // name has been stored.
            if (set) location.alsoSet(w->value == 0 ? &a.absorptionsourceA : &a.absorptionsourceB, 1);
            return location;
        }
        case CellWordId::AbsorptionModel:
            return AbsorptionModelWord(kind, *w, a, part3, part4, integerValue, accessMode);
        case CellWordId::Absorption: return TraditionalAbsorption(kind, *w, a, part3, accessMode, commandLine);
        default: break;
    }
    return RefusedWith(kind, "Error whilst processing set/get layer command in script", commandLine,
                       "Argument not recognised: " + part2);
}

// ---- bulk defects and metastable transitions -----------------------------------------------

namespace {

constexpr const char* BULK_TITLE = "Error whilst processing set/get bulkdefect command in script";

int LevelCount(const std::array<BulkRecombinationParameters, MAX_NUM_LEVELS>& defect) {
    // The first level record holds the count for the whole defect. At least 1 is returned, so the
    // first record is always treated as in use, even when the count is 0.
    return std::clamp(defect[0].numberoflevels, 1, MAX_NUM_LEVELS);
}

// The words of the part after a word of a layer's second part (a defect, a metastable transition).
std::span<const CellWord> WordsAfterLayerWord(CellWordId id) {
    // The defect resolvers receive the parts as text, not the word already matched, so the list of
    // words that may follow is looked up again by its id.
    for (const CellWord& w : WordsAfter(CellWordId::Layer))
        if (w.id == id) return w.next;
    return {};
}

bool TakesPartInMetastableTransition(const BulkRecombinationParameters& first) {
    // A transition number outside the valid range marks a defect that belongs to none.
    return first.metaTransition >= 0 && first.metaTransition < MAX_NUM_METATRANSITIONS;
}

}  // namespace

// A defect is an array of level records that a script addresses as one. Gets read the first level.
// A location can hold only one main field, so sets that concern all levels are written here
// through `each` and answered with Nothing, leaving the storing step no work.
CellFieldLocation ArgumentToDefectParameter(LayerParameters* layer, int* kind, const std::string& part2,
                                            const std::string& part3, const std::string& part4, int accessMode,
                                            const std::string& commandLine) {
    *kind = CELL_KIND_NONE;
    const bool set = accessMode == SET;
    const int defects = std::clamp(layer->srhteller, 0, MAX_NUM_DEFECTS);
    const int k = NumberInPart(part2);
    if (k < 1 || k > defects)
        return RefusedWith(kind, SETGET_TITLE, commandLine,
                           ui::Format("Defect number %i out of range (should be >0 and <= %i)", k, defects));
    auto& defect = layer->srh[static_cast<std::size_t>(k - 1)];
    const int levels = LevelCount(defect);
    // Applies a change to the levels in use only. It does no checking, so whatever can be refused
    // must be tested before it is called, or some levels would be changed and others not.
    const auto each = [&](auto&& change) {
        for (int j = 0; j < levels; ++j) change(defect[static_cast<std::size_t>(j)]);
    };
    BulkRecombinationParameters& first = defect[0];
    int unused = -1;
    const auto value = [&](double& v) { return ReadSetNumber(ValueOfLine(commandLine), commandLine, v); };

    const CellWord* w = MatchCellWord(WordsAfterLayerWord(CellWordId::Defect), part3, accessMode);
    const CellWordId id = w != nullptr ? w->id : CellWordId::Defect;
    switch (id) {
        case CellWordId::Distribution: {
            const int type = w->value;
            // All levels are checked in a loop of their own before the first is changed, so one
            // level without a positive characteristic energy leaves the whole defect unchanged.
            if (IsDistributed(type))
                for (int j = 0; j < levels; ++j)
                    if (!(defect[static_cast<std::size_t>(j)].energydistribution.Ekar > 0.0))
                        return RefusedWith(kind, SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
            each([&](BulkRecombinationParameters& l) {
                l.energydistribution.type = type;
                DeterminePeakToTotal(&l.energydistribution);
            });
            return Nothing(kind);
        }
        case CellWordId::EnergyDistribution: return Integer(kind, &unused, &first.energydistribution.type, -1);
        case CellWordId::Charge: {
            // Defect type and the level kinds of the first two level records, by the word's index.
            struct Charge {
                int type;
                int kind0;
                int kind1;  // -1: the same as kind0 on every level
            };
            // The rows are in the order of the charge words' table values. Row 2, the double
            // donor, gives the first level DEFLEVTYPE_PLUS_0 and the second DEFLEVTYPE_2PLUS_PLUS;
            // row 1, the donor, gives every level in use the same kind.
            static constexpr std::array<Charge, 6> charges{
                {{DEFTYPE_NEUTRAL, DEFLEVTYPE_NEUTRAL, -1},
                 {DEFTYPE_DONOR, DEFLEVTYPE_PLUS_0, -1},
                 {DEFTYPE_DOUBLEDONOR, DEFLEVTYPE_PLUS_0, DEFLEVTYPE_2PLUS_PLUS},
                 {DEFTYPE_ACCEPTOR, DEFLEVTYPE_0_MIN, -1},
                 {DEFTYPE_DOUBLEACCEPTOR, DEFLEVTYPE_MIN_2MIN, DEFLEVTYPE_0_MIN},
                 {DEFTYPE_AMPHOTERIC, DEFLEVTYPE_0_MIN, DEFLEVTYPE_PLUS_0}}};
            const Charge& c = charges[static_cast<std::size_t>(std::clamp(w->value, 0, 5))];
            each([&](BulkRecombinationParameters& l) {
                l.defecttype = c.type;
                if (c.kind1 < 0) l.aard = c.kind0;
            });
            // Types with two level kinds are written straight to the first two records, whatever
            // the number of levels in use, because each record needs its own kind.
            if (c.kind1 >= 0) {
                defect[0].aard = c.kind0;
                defect[1].aard = c.kind1;
            }
            return Nothing(kind);
        }
        case CellWordId::ChargeType: return Integer(kind, &unused, &first.defecttype, -1);
        case CellWordId::Reference: {
            const int reference = w->value;
            each([&](BulkRecombinationParameters& l) { l.energydistribution.reference = reference; });
            return Nothing(kind);
        }
        case CellWordId::ReferenceLevel: return Integer(kind, &unused, &first.energydistribution.reference, -1);
        case CellWordId::Et: {
            if (!set) return At(kind, CELL_KIND_REAL, &first.energydistribution.Et);
            double v = 0.0;
            // ReadSetNumber has already given the message, so the plain refusal is returned
            // without another one.
            if (!value(v)) return Refused(kind);
            each([&](BulkRecombinationParameters& l) { l.energydistribution.Et = v; });
            return Nothing(kind);
        }
        case CellWordId::Echar: {
            if (!set) return At(kind, CELL_KIND_REAL, &first.energydistribution.Ekar);
            double v = 0.0;
            if (!value(v)) return Refused(kind);
            // The same rule as for interface defects, but applied here at once, because the value
            // goes to several levels and cannot be left to the storing step.
            if (!(v > 0.0)) return RefusedWith(kind, SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
            each([&](BulkRecombinationParameters& l) {
                l.energydistribution.Ekar = v;
                // Each level has its own distribution, so its ratio is recalculated from its own
                // type and the new energy.
                DeterminePeakToTotal(&l.energydistribution);
            });
            return Nothing(kind);
        }
        case CellWordId::Capture: {
            const CellWord* carrier = MatchCellWord(w->next, part4, accessMode);
            const bool electron = carrier != nullptr && carrier->id == CellWordId::Electron;
            if (!set) {
                if (carrier == nullptr)
                    return RefusedWith(kind, BULK_TITLE, commandLine, "Argument not recognised: " + part4);
                return At(kind, CELL_KIND_REAL, electron ? &first.sigma_n : &first.sigma_p);
            }
            double v = 0.0;
            if (!value(v)) return Refused(kind);
            if (carrier == nullptr) return Nothing(kind);
            each([&](BulkRecombinationParameters& l) { (electron ? l.sigma_n : l.sigma_p) = v; });
            // Called after every level in use has the new cross-section, so that the metastable
            // transitions of the layer are brought into line with it. The defect is passed by its
            // index from 0.
            SynchroniseMetaCaptureCrossSectionsWithDefectCaptureCrossSections(layer, k - 1);
            return Nothing(kind);
        }
        case CellWordId::Ntotal:
        case CellWordId::Npeak: {
            // Both density words share this branch because a bulk defect stores only the total
            // density; the peak is always worked out from it with the ratio.
            const bool ntotal = id == CellWordId::Ntotal;
            if (!set) {
                if (ntotal) return At(kind, CELL_KIND_REAL, &ReachedValue(first.Nt));
                // The peak has no field to point to, so a get receives a computed number: a ratio
                // of 2 and a total of 1e15 give 2e15.
                return At(kind, CELL_KIND_REAL,
                          CellComputedValue{first.energydistribution.peaktototal * ReachedValue(first.Nt)});
            }
            // The densities of such a defect cannot be set on their own; the command is refused
            // before its value is read. Reading them is still possible.
            if (TakesPartInMetastableTransition(first))
                return RefusedWith(kind, SET_TITLE, commandLine,
                                   ui::Format("Defect number %i is part of a metastable mechanism: setting of %s of "
                                              "this defect is not allowed",
                                              k, ntotal ? "Ntotal" : "Npeak"));
            double v = 0.0;
            if (!value(v)) return Refused(kind);
            // A peak is divided by the ratio of each level, so all ratios are tested before any
            // density is written. For a total they are not used and not tested.
            if (!ntotal)
                for (int j = 0; j < levels; ++j)
                    if (!UsableRatio(defect[static_cast<std::size_t>(j)].energydistribution.peaktototal))
                        return RefusedWith(kind, SET_TITLE, commandLine,
                                           ui::Format("The peak-to-total ratio of level %i must be positive", j + 1));
            const int law = layer->composition.law;
            each([&](BulkRecombinationParameters& l) {
                // Each level uses its own ratio: a peak of 4e15 with ratios 4 and 2 stores totals
                // of 1e15 and 2e15. The composition law decides whether a pure-material value is
                // written along with it.
                WriteDensity(l.Nt, ntotal ? v : v / l.energydistribution.peaktototal, law);
            });
            return Nothing(kind);
        }
        default: break;
    }
    return RefusedWith(kind, BULK_TITLE, commandLine, "Argument not recognised: " + part3);
}

CellFieldLocation ArgumentToMetaDefectParameter(LayerParameters* layer, int* kind, const std::string& part2,
                                                const std::string& part3, const std::string& /*part4*/, int accessMode,
                                                const std::string& commandLine) {
    *kind = CELL_KIND_NONE;
    const bool set = accessMode == SET;
    // The range is the fixed number of transitions each layer has room for, not a count in use, so
    // a script can fill in any of them.
    const int m = NumberInPart(part2);
    if (m < 1 || m > MAX_NUM_METATRANSITIONS)
        return RefusedWith(
            kind, SETGET_TITLE, commandLine,
            ui::Format("metadefect number %i out of range (should be >0 and <= %i)", m, MAX_NUM_METATRANSITIONS));
    MetaStableDefectParameters& t = layer->metadefect[static_cast<std::size_t>(m - 1)];
    // Only satisfies the call to Integer; the caller's own number stays at -1, so a set through
    // such a location reads the value text.
    int unused = -1;
    double v = 0.0;
    const auto value = [&]() { return ReadSetNumber(ValueOfLine(commandLine), commandLine, v); };
    const CellWord* w = MatchCellWord(WordsAfterLayerWord(CellWordId::MetaDefect), part3, accessMode);
    const CellWordId id = w != nullptr ? w->id : CellWordId::MetaDefect;
    switch (id) {
        case CellWordId::AllowMeta: {
            if (!set) return Integer(kind, &unused, &t.allowmeta, -1);
            if (!value()) return Refused(kind);
            int whole = 0;
            // The number is converted into a local first, so a value that is not a usable whole
            // number leaves `allowmeta` unchanged.
            if (!TruncateToInt(v, whole))
                return RefusedWith(kind, SET_TITLE, commandLine, "Value not recognised as a whole number");
            t.allowmeta = whole;
            return Nothing(kind);
        }
        case CellWordId::Reference: t.referencelevel = w->value; return Nothing(kind);
        case CellWordId::ReferenceLevel: return Integer(kind, &unused, &t.referencelevel, -1);
        case CellWordId::ActivationEnergy: {
            // The order must follow the table values 0 to 4 of the activation energy words: TR,
            // EC, EE, HC, HE.
            const std::array<double*, 5> energies{&t.Eact_TR, &t.Eact_EC, &t.Eact_EE, &t.Eact_HC, &t.Eact_HE};
            double* field = energies[static_cast<std::size_t>(std::clamp(w->value, 0, 4))];
            if (!set) return At(kind, CELL_KIND_REAL, field);
            if (!value()) return Refused(kind);
            *field = v;
            return Nothing(kind);
        }
        case CellWordId::Ntotal:
            if (!set) return At(kind, CELL_KIND_REAL, &ReachedValue(t.NtProfile));
            if (!value()) return Refused(kind);
            // The same rule as for bulk defects: under a uniform composition the pure-material
            // value is written along with the one the script reaches.
            WriteDensity(t.NtProfile, v, layer->composition.law);
            return Nothing(kind);
        default: break;
    }
    return RefusedWith(kind, BULK_TITLE, commandLine, "Argument not recognised: " + part3);
}

// ---- storing a set and returning a get -------------------------------------------------------

int SetValueToCellParameter(int kind, const CellFieldLocation& location, int integerValue, const std::string& valueText,
                            const std::string& commandLine, int refresh) {
    // A refusal has been reported already and only becomes -1. An empty location is a success, as
    // the resolver has either done the writing itself or found nothing to do.
    if (location.refused || !location.reached()) return location.refused ? -1 : 0;
    if (kind == CELL_KIND_INTEGER) {
        // std::get_if gives null when the location holds another type than the kind promises; the
        // set then changes nothing and returns 0.
        int* field = std::get_if<int*>(&location.field) ? *std::get_if<int*>(&location.field) : nullptr;
        if (field == nullptr) return 0;
        int whole = integerValue;
        // A number of 0 or more came with the word and is stored as it is, without looking at the
        // value text. A negative one, normally -1, means that the text must supply the number.
        if (integerValue < 0 && !ReadSetInteger(valueText, commandLine, whole)) return -1;
        *field = whole;
    } else if (kind == CELL_KIND_REAL) {
        double* field = std::get_if<double*>(&location.field) ? *std::get_if<double*>(&location.field) : nullptr;
        if (field == nullptr) return 0;
        double v = 0.0;
        if (!ReadSetNumber(valueText, commandLine, v)) return -1;
        // The checks work on the local value, so a refused number never reaches the cell. Only
        // locations that ask for it, such as the characteristic energy of an interface defect,
        // have this rule.
        if (location.mustBePositive && !(v > 0.0)) {
            Report(SET_TITLE, commandLine, NOT_POSITIVE_ECHAR);
            return -1;
        }
        *field = v;
    } else if (kind == CELL_KIND_TEXT) {
        const CellTextField* field = std::get_if<CellTextField>(&location.field);
        if (field == nullptr || field->text == nullptr) return 0;
        std::string text = valueText;
        RemoveCommentsFromValue(text);
        // The replacement comes before the length check, so the script's own file name must fit
        // the field as well.
        if (location.scriptFileNameWord && EqualsIgnoringCase(text, "filename")) text = ScriptFileName(theScript);
        if (text.size() > field->capacity) {
            Report(SET_TITLE, commandLine,
                   ui::Format("Text longer than %i characters: %s", static_cast<int>(field->capacity), text));
            return -1;
        }
        *field->text = text;
    } else {
        return 0;
    }
    // The failures above return before this loop, so the switches change only together with the
    // main value. They are written in the order in which the resolver noted them.
    for (int i = 0; i < location.switchCount; ++i) {
        const CellSwitchWrite& w = location.switches[static_cast<std::size_t>(i)];
        if (w.target != nullptr) *w.target = w.value;
    }
    // This must follow the store above, since the ratio is calculated from the characteristic
    // energy just written.
    if (location.ratioOf != nullptr) DeterminePeakToTotal(location.ratioOf);
    if (refresh != 0) {
        // The whole cell is copied after the value, switches and ratio are in place, so
        // `current_cell` has the finished state when the panel is prepared.
        current_cell = zonnecel;
        prepare_celldef_panel(&zonnecel);
    }
    return 0;
}

int CellParameterValueToGetVariable(int kind, const CellFieldLocation& location, CellGetDestination destination,
                                    const std::string& argument, const std::string& target, ScriptState* script) {
    // The same rule as for a set: -1 for a refusal reported earlier, 0 for an argument that leads
    // to nothing readable.
    if (location.refused || !location.reached()) return location.refused ? -1 : 0;
    if (kind == CELL_KIND_INTEGER || kind == CELL_KIND_REAL) {
        double number = 0.0;
        // Integers are widened to double, so integer, real and computed fields share one path from
        // here on.
        if (int* const* i = std::get_if<int*>(&location.field))
            number = **i;
        else if (double* const* d = std::get_if<double*>(&location.field))
            number = **d;
        else if (const CellComputedValue* c = std::get_if<CellComputedValue>(&location.field))
            number = c->value;
        else
            return 0;
        // The caller's variable is optional: a null pointer, or a destination meant for text, is
        // passed over and the number still goes to the script below.
        if (double* const* out = std::get_if<double*>(&destination); out != nullptr && *out != nullptr) **out = number;
        // Handing the number to the script's target can fail as well; any negative result is
        // passed on as -1.
        return PostProcesValue(number, target, script, argument) < 0 ? -1 : 0;
    }
    if (kind == CELL_KIND_TEXT) {
        const CellTextField* field = std::get_if<CellTextField>(&location.field);
        if (field == nullptr || field->text == nullptr) return 0;
        // Comments are removed from a copy, so that a get never alters the text in the cell.
        std::string copy = *field->text;
        RemoveCommentsFromValue(copy);
        if (std::string* const* out = std::get_if<std::string*>(&destination); out != nullptr && *out != nullptr)
            **out = copy;
        // A text is not written to `target`, as a number is; it becomes the script's current file
        // name, which a later set can use through the value "filename".
        SetScriptFileName(*script, copy);
    }
    return 0;
}
