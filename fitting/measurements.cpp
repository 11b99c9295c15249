/*
 * Reads measured curves from text files into a linked list of records and, on request, into the
 * curve fitter. A file is taken in three stages: recognisers pick header values out of lines until
 * one with two numbers appears, the data lines are scaled to basic units, and the arrays are
 * formed and checked apart before they are stored. List commands insert, replace, delete or move
 * records around a fixed head, whose negative list index marks an empty list, and renumber the
 * list afterwards. For capacitance-voltage curves the depletion width and apparent doping can be
 * recalculated from the stored arrays.
 */
#include "fitting/measurements.h"

#include <locale.h>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include "characteristics/depletion_analysis.h"
#include "grading/nw_epsilon.h"
#include "model/calculation_parameters.h"
#include "model/calculation_variables.h"
#include "model/curve_fitter.h"
#include "model/defaults.h"
#include "model/error_log.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

// Links to the display. The code below tests each hook for null before calling it, so the reader
// also works without a display.
MeasurementDisplayHooks measurementDisplayHooks;
// Chooses the file for the curve fitter and returns 1 when one was chosen. While it is null,
// KiesCurveFitMeting does nothing.
int (*selectCurveFitMeasurementFile)(int type, std::string& path) = nullptr;

namespace {

constexpr const char* READ_TITLE = "Error while reading a measurement file";
constexpr const char* DOPING_TITLE = "Apparent doping of a measured C-V curve";
constexpr double TWO_PI = 6.283185307179586;

// ---------------------------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------------------------

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Position of `what` in `text` without regard to case, or npos.
std::size_t FindNoCase(const std::string& text, const std::string& what) {
    // An empty search text counts as not found, so it cannot match at position 0.
    if (what.empty() || what.size() > text.size()) return std::string::npos;
    for (std::size_t i = 0; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && Lower(text[i + k]) == Lower(what[k])) ++k;
        if (k == what.size()) return i;
    }
    return std::string::npos;
}

// Also true for an empty `what`; the length test keeps the loop inside the text.
bool StartsNoCase(const std::string& text, const std::string& what) {
    if (what.size() > text.size()) return false;
    for (std::size_t k = 0; k < what.size(); ++k)
        if (Lower(text[k]) != Lower(what[k])) return false;
    return true;
}

// Unlike StartsNoCase this respects case, which is why IsArea lists its spellings one by one.
bool StartsWithCase(const std::string& text, const std::string& what) { return text.rfind(what, 0) == 0; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A number at text[pos]: an optional sign and a decimal number (or "inf"/"nan"), in the "C"
// locale. A magnitude beyond the doubles gives an infinite value, one below them 0. Gives the
// position after the number in `end`.
bool ParseNumberAt(const std::string& text, std::size_t pos, double& value, std::size_t& end) {
    // The sign is taken by hand because from_chars refuses a leading plus. On failure neither
    // `value` nor `end` is changed.
    const char* first = text.data() + pos;
    const char* last = text.data() + text.size();
    const char* p = first;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // A second sign must be refused here: from_chars accepts a minus itself and would read "--5"
    // as a number.
    if (p >= last || *p == '+' || *p == '-') return false;
    double v = 0.0;
    const auto r = std::from_chars(p, last, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return false;
    // from_chars leaves v unchanged when the number is out of range, so it cannot tell 1e999 from
    // 1e-999. The digits are converted again to get infinity or a value at or near 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Let the C library tell an overflow from an underflow.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        const std::string digits(p, r.ptr);
        v = strtod_l(digits.c_str(), nullptr, cLocale);
    }
    value = negative ? -v : v;
    end = static_cast<std::size_t>(r.ptr - text.data());
    return true;
}

// The first number of a header line: at the first place where a number can begin and be read.
bool FirstNumber(const std::string& line, double& value) {
    // Takes the first number wherever it stands, also inside a label: "Pin2 = 5" gives 2. Callers
    // therefore cut units such as cm2 out of the line first.
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // The words "inf" and "nan" are found only behind a sign, as a letter does not start an
        // attempt.
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) continue;
        std::size_t end = 0;
        if (ParseNumberAt(line, i, value, end)) return true;
    }
    return false;
}

// The integer after the first colon of a line.
bool IntegerAfterColon(const std::string& line, int& value) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    // Skips blanks because from_chars does not. Without a colon or a whole number behind it the
    // result is false and `value` stays as it was.
    std::size_t i = colon + 1;
    while (i < line.size() && IsBlank(line[i])) ++i;
    const char* first = line.data() + i;
    const auto r = std::from_chars(first, line.data() + line.size(), value);
    return r.ec == std::errc{};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Recognisers
// ---------------------------------------------------------------------------------------------

int ScanNumbers(const std::string& text, double* values, int max) {
    // Returns how many numbers were read from the start of the line, at most `max`. Adjacent
    // separators count as one, so "1,,2" gives two numbers and an empty field does not hold its
    // place.
    std::size_t i = 0;
    int count = 0;
    while (count < max) {
        while (i < text.size() && (IsBlank(text[i]) || (count > 0 && (text[i] == ',' || text[i] == ';')))) ++i;
        double v = 0.0;
        std::size_t end = 0;
        if (i >= text.size() || !ParseNumberAt(text, i, v, end)) break;
        values[count++] = v;
        i = end;
        // Two numbers need a separator between them.
        if (i < text.size() && !IsBlank(text[i]) && text[i] != ',' && text[i] != ';') break;
    }
    return count;
}

int bepaal_filetype(int file) {
    std::string line;
    if (ui::ReadLine(file, line, MEAS_FIRST_LINE_LENGTH) < 0) return ORIGIN_OTHER;
    if (FindNoCase(line, "VELDO") != std::string::npos) return ORIGIN_VELDO;
    if (FindNoCase(line, "MIA") != std::string::npos) return ORIGIN_MIA;
    if (FindNoCase(line, "SPECTRUM") != std::string::npos) return ORIGIN_SPECTRUM;
    return ORIGIN_OTHER;
}

// Two numbers at the start of the line are enough. This test both ends the header and picks the
// data lines after it.
int CanBeData(const std::string& line) {
    std::array<double, 2> v{};
    return ScanNumbers(line, v.data(), 2) == 2 ? 1 : 0;
}

// Removes the first occurrence only, ignoring case, and tells whether there was one.
int CutAwayFromString(std::string& line, const std::string& text) {
    const std::size_t at = FindNoCase(line, text);
    if (at == std::string::npos) return 0;
    line.erase(at, text.size());
    return 1;
}

// Gives the area in cm2 and works on its own copy of the line, since the unit is cut out. A line
// that names an area but holds no number still returns 1 and leaves `area` unchanged.
int IsArea(std::string line, double& area) {
    static const char* const kForms[] = {"cell area", "CELL AREA", "Cell Area", "Cell area", "cellarea", "CELLAREA",
                                         "Cellarea",  "cel area",  "CEL AREA",  "Cel Area",  "Cel area", "celarea",
                                         "CELAREA",   "Celarea",   "area",      "AREA",      "Area"};
    if (std::none_of(std::begin(kForms), std::end(kForms), [&](const char* f) { return StartsWithCase(line, f); }))
        return 0;
    struct Unit {
        const char* text;
        double factor;
    };
    // The factors are lengths in metres and are squared below. The order matters, because "m2"
    // also occurs in "cm2" and "mm2". Cutting the unit keeps its digit from being read as the
    // area, as in "Area (cm2): 25".
    static const Unit kUnits[] = {{"cm2", 0.01},     {"cm^2", 0.01}, {"cm\xB2", 0.01}, {"mm2", 0.001}, {"mm^2", 0.001},
                                  {"mm\xB2", 0.001}, {"m2", 1.0},    {"m^2", 1.0},     {"m\xB2", 1.0}};
    double f = 0.01;
    for (const Unit& u : kUnits)
        if (CutAwayFromString(line, u.text) == 1) {
            f = u.factor;
            break;
        }
    double v = 0.0;
    // For 25 mm2 this is 1e4 * 25 * 0.001 * 0.001 = 0.25 cm2. Without a known unit the number is
    // taken as cm2.
    if (FirstNumber(line, v)) area = 1e4 * v * f * f;
    return 1;
}

// Replaces the factors of the columns that the line names; the others keep their defaults. A units
// line returns 1 even when the type has no columns here.
int IsUnits(const std::string& line, int type, double* factors) {
    if (!StartsNoCase(line, "units")) return 0;
    struct Tag {
        const char* text;
        int column;
    };
    static const std::vector<Tag> kTags[4] = {
        {{"lambda:", 0}, {"QE:", 1}},
        {{"V:", 0}, {"J:", 1}, {"I:", 1}},
        {{"V:", 0}, {"C:", 1}, {"G:", 2}, {"W:", 3}, {"N:", 4}},
        {{"f:", 0}, {"C:", 1}, {"G:", 2}},
    };
    if (type < 0 || type > 3) return 1;
    for (const Tag& t : kTags[type]) {
        const std::size_t at = FindNoCase(line, t.text);
        if (at == std::string::npos) continue;
        std::size_t i = at + std::char_traits<char>::length(t.text);
        while (i < line.size() && IsBlank(line[i])) ++i;
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        // The word after the tag gives the factor: "V: mV" sets column 0 to 1e-3, and "C: nF" sets
        // column 1 to 1e-9.
        factors[t.column] = decimal_prefix(line.substr(i, j - i));
    }
    return 1;
}

// Gives the power in W/m2. It returns 0 and leaves `power` alone when the line has another subject
// or no number, unlike IsArea.
int IsIncomingPower(std::string line, double& power) {
    static const char* const kKeys[] = {"Incident power", "Incident light", "Pin", "P in", "P_in", "Light power"};
    if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return StartsNoCase(line, k); }))
        return 0;
    struct Unit {
        const char* text;
        double factor;
    };
    // The mW forms must come before the W forms, since "W/cm2" is also found in "mW/cm2". A line
    // "Pin = 100 mW/cm2" gives 100 * 10 = 1000 W/m2.
    static const Unit kUnits[] = {{"mW/cm^2", 10.0}, {"mW/cm2", 10.0},    {"mW/cm\xB2", 10.0}, {"mW/m^2", 0.001},
                                  {"mW/m2", 0.001},  {"mW/m\xB2", 0.001}, {"W/m^2", 1.0},      {"W/m2", 1.0},
                                  {"W/m\xB2", 1.0},  {"W/cm^2", 10000.0}, {"W/cm2", 10000.0},  {"W/cm\xB2", 10000.0}};
    // A number without a known unit is taken as mW/cm2.
    double f = 10.0;
    for (const Unit& u : kUnits)
        if (CutAwayFromString(line, u.text) == 1) {
            f = u.factor;
            break;
        }
    // Cuts out other spellings of the area unit so that their digit is not read as the power. They
    // do not change the factor.
    for (const char* rest : {"m^2", "m2", "m-2", "m^-2"}) CutAwayFromString(line, rest);
    double v = 0.0;
    if (!FirstNumber(line, v)) return 0;
    power = v * f;
    return 1;
}

int IsDark(const std::string& line, int origin) {
    if (origin == ORIGIN_MIA && StartsNoCase(line, "Light?")) {
        // v starts at 1, so a "Light?" line without a readable number does not count as dark.
        // "Light?: 0" does.
        int v = 1;
        return IntegerAfterColon(line, v) && v == 0 ? 1 : 0;
    }
    // A line about the dark saturation current also begins with "dark" but says nothing about the
    // illumination.
    return StartsNoCase(line, "dark") && FindNoCase(line, "saturation") == std::string::npos ? 1 : 0;
}

// The number is taken as it stands, without a conversion from another temperature scale.
int IsTemperature(const std::string& line, double& temperature) {
    double v = 0.0;
    if (!StartsNoCase(line, "Temperature") || !FirstNumber(line, v)) return 0;
    temperature = v;
    return 1;
}

// No unit is evaluated: "frequency 10 kHz" gives 10.
int IsMeasurementFrequency(const std::string& line, double& frequency) {
    if (!StartsNoCase(line, "frequency") && !StartsNoCase(line, "freq") && !StartsNoCase(line, "frekw")) return 0;
    double v = 0.0;
    if (!FirstNumber(line, v)) return 0;
    frequency = v;
    return 1;
}

int IsBiasVoltage(const std::string& line, double& bias) {
    // A line that counts bias points, such as "bias number: 5", is not a voltage.
    const bool plain = StartsNoCase(line, "bias") && FindNoCase(line, "number") == std::string::npos;
    if (!plain && !StartsNoCase(line, "Workpoint bias")) return 0;
    double v = 0.0;
    if (!FirstNumber(line, v)) return 0;
    bias = v;
    return 1;
}

// Default factors from file columns to basic units, one row for each type. A quantum efficiency
// line "550 80" becomes 5.5e-7 m and 0.8. An unknown type leaves the factors unchanged.
void VELDOUnits(int type, double* factors) {
    static const double kFactors[4][MEAS_COLUMNS] = {
        {1e-9, 0.01, 1, 1, 1}, {1, 0.001, 1, 1, 1}, {1, 1e-9, 1, 1e-6, 1}, {1, 1e-9, 1, 1, 1}};
    if (type < 0 || type > 3) return;
    std::copy(kFactors[type], kFactors[type] + MEAS_COLUMNS, factors);
}

// Differs from VELDOUnits in one place: the fourth column of a capacitance-voltage file is not
// scaled by 1e-6.
void MIAUnits(int type, double* factors) {
    static const double kFactors[4][MEAS_COLUMNS] = {
        {1e-9, 0.01, 1, 1, 1}, {1, 0.001, 1, 1, 1}, {1, 1e-9, 1, 1, 1}, {1, 1e-9, 1, 1, 1}};
    if (type < 0 || type > 3) return;
    std::copy(kFactors[type], kFactors[type] + MEAS_COLUMNS, factors);
}

// Reads the first word and judges it by its first character, so "mA" and "mV" both give 1e-3. An
// empty word or an unknown first character gives 1.
double decimal_prefix(const std::string& word) {
    std::size_t i = 0;
    while (i < word.size() && IsBlank(word[i])) ++i;
    std::size_t j = i;
    while (j < word.size() && !std::isspace(static_cast<unsigned char>(word[j]))) ++j;
    const std::string w = word.substr(i, j - i);
    // Must come before the switch: "m" alone or "meter" is the unit metre, and its first letter
    // would otherwise be taken as milli.
    for (const char* metre : {"m", "meter", "metre", "m2", "sqm", "msq"})
        if (w == metre) return 1.0;
    if (w.empty()) return 1.0;
    switch (w[0]) {
        case 'G': return 1e9;
        case 'M': return 1e6;
        case 'k': return 1e3;
        case '%':
        case 'c': return 1e-2;
        case 'm': return 1e-3;
        case 'u':
        case '\xB5': return 1e-6;
        case '\xC2': return w.size() > 1 && w[1] == '\xB5' ? 1e-6 : 1.0;  // the micro sign in UTF-8
        case 'n': return 1e-9;
        case 'p': return 1e-12;
        default: return 1.0;
    }
}

// Skips lines until one can be data and returns its length, or -1 at the end of the file.
// `lineNumber` follows every line read, so messages can name the right line.
int ReadDataLine(int file, std::string& line, int maxLength, int origin, int& lineNumber) {
    for (;;) {
        int n = ui::ReadLine(file, line, maxLength);
        if (n < 0) return -1;
        ++lineNumber;
        if (origin == ORIGIN_VELDO) {
            bool workpoint = false;
            for (const char* w : {"workpoint", "work point", "working point", "workingpoint"})
                workpoint = workpoint || FindNoCase(line, w) != std::string::npos;
            if (workpoint) {
                for (int k = 0; k < 4; ++k) {
                    n = ui::ReadLine(file, line, maxLength);
                    if (n < 0) return -1;
                    ++lineNumber;
                }
            }
        }
        if (CanBeData(line) == 1) return static_cast<int>(line.size());
    }
}

// ---------------------------------------------------------------------------------------------
// Reading a file into a record
// ---------------------------------------------------------------------------------------------

namespace {

// Names of the columns by type, for the messages.
const char* ColumnName(int type, int column) {
    static const char* const kNames[4][MEAS_COLUMNS] = {
        {"wavelength", "quantum efficiency", "column 3", "column 4", "column 5"},
        {"voltage", "current", "column 3", "column 4", "column 5"},
        {"voltage", "capacitance", "conductance", "depletion width", "apparent doping"},
        {"frequency", "capacitance", "conductance", "column 4", "column 5"}};
    // The bounds test keeps an unknown type or column from reading outside the table; the message
    // then says "value".
    return type >= 0 && type < 4 && column >= 0 && column < MEAS_COLUMNS ? kNames[type][column] : "value";
}

// What the reader takes from a file, before it is trusted.
struct FileContents {
    // These defaults stand for header values that the file does not give: 1 cm2, 300 for the
    // temperature, 1000 W/m2, 1e6 for the frequency and 0 for the bias.
    int origin = ORIGIN_OTHER;
    double area = 1.0;
    double temperature = 300.0;
    double Pin = 1000.0;
    int dark = 0;
    double frequency = 1e6;
    double bias = 0.0;
    std::array<int, 6> headerLine{};  // line of each header value above (0: default)
    std::vector<std::array<double, MEAS_COLUMNS>> points;
    std::vector<int> lineOf;  // file line of each point
};

// Places in FileContents::headerLine, which lead a refused value back to its line.
enum HeaderValue : int { H_AREA = 0, H_TEMPERATURE, H_PIN, H_FREQUENCY, H_BIAS };

enum ReadResult : int { READ_OK = 0, READ_NOT_OPENED = -1, READ_NO_DATA = -2, READ_DECIMAL_COMMA = -3 };

// A data line whose numbers stand apart by blanks, tabs or semicolons and that holds a comma
// between two digits: a decimal comma ("0,55\t-31,2"), which the comma-separated reading would
// take as two numbers.
bool HoldsDecimalComma(const std::string& line) {
    // "0,55 31" holds a decimal comma. "0.55,31.2" does not, as it has no other separator, and
    // neither does "0.5, 31", where a blank follows the comma.
    const auto digit = [&](std::size_t i) { return std::isdigit(static_cast<unsigned char>(line[i])) != 0; };
    bool between = false;
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
        if (line[i] == ',' && digit(i - 1) && digit(i + 1)) between = true;
    if (!between) return false;
    // Blanks at the ends are trimmed first; otherwise a trailing blank after "1,2" would count as
    // a separator.
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    return line.substr(first, last - first + 1).find_first_of(" \t;") != std::string::npos;
}

// The header loop ends with the first data line still in `line`, and the second loop starts from
// it. Each return after a successful opening closes the file.
int ReadMeasurementFile(const std::string& path, int type, double* factors, FileContents& fc) {
    // A directory is refused before opening.
    if (path.empty() || ui::DirectoryExists(path)) return READ_NOT_OPENED;
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_ASCII);
    if (file < 0) return READ_NOT_OPENED;
    fc.origin = bepaal_filetype(file);
    int lineNumber = 1;
    // Sets default factors before the header is read, so that a units line can still replace them.
    // Files of any origin other than MIA start from the VELDO factors.
    if (fc.origin == ORIGIN_MIA)
        MIAUnits(type, factors);
    else
        VELDOUnits(type, factors);
    std::string line;
    for (;;) {
        if (ui::ReadLine(file, line, MEAS_LINE_LENGTH) < 0) {
            ui::CloseFile(file);
            return READ_NO_DATA;
        }
        ++lineNumber;
        // When a header value occurs twice, the later line wins and its number is recorded with
        // it.
        if (IsArea(line, fc.area) == 1) fc.headerLine[H_AREA] = lineNumber;
        if (IsTemperature(line, fc.temperature) == 1) fc.headerLine[H_TEMPERATURE] = lineNumber;
        if (fc.origin >= ORIGIN_SPECTRUM) IsUnits(line, type, factors);
        if (type == MEAS_IV || type == MEAS_QE) {
            if (type == MEAS_QE && IsBiasVoltage(line, fc.bias) == 1) fc.headerLine[H_BIAS] = lineNumber;
            // Works on a copy of Pin, so the stored power and its line number change together.
            double power = fc.Pin;
            if (IsIncomingPower(line, power) == 1) {
                fc.Pin = power;
                fc.headerLine[H_PIN] = lineNumber;
                if (power <= 0.0) fc.dark = 1;
            }
            if (IsDark(line, fc.origin) == 1) fc.dark = 1;
        } else if (type == MEAS_CF) {
            if (IsBiasVoltage(line, fc.bias) == 1) fc.headerLine[H_BIAS] = lineNumber;
        } else if (type == MEAS_CV) {
            if (IsMeasurementFrequency(line, fc.frequency) == 1) fc.headerLine[H_FREQUENCY] = lineNumber;
        }
        // Tested last, so a header line that begins with two numbers has still passed the
        // recognisers. If no such line comes, the read above ends with READ_NO_DATA.
        if (CanBeData(line) == 1) break;
    }
    // Done after the header because the power line may follow the line that says dark.
    if (fc.dark == 1) fc.Pin = 0.0;
    // Declared outside the loop on purpose: a line with fewer numbers keeps the last value of the
    // columns it lacks. After "0.1 5 7", the line "0.2 6" gives 0.2, 6, 7. Columns that were not
    // given so far are 0.
    std::array<double, MEAS_COLUMNS> columns{};
    for (;;) {
        // Reached with a full list only when one more data line was found, so a file with exactly
        // the maximum gives no message. The points already read are kept.
        if (static_cast<int>(fc.points.size()) >= MAX_MEASUREMENT_POINTS) {
            ui::MessagePopup(
                "measurement file too large !",
                ui::Format("measurement points beyond point # %i are discarded", MAX_MEASUREMENT_POINTS + 1));
            break;
        }
        if (HoldsDecimalComma(line)) {
            // Shrinks the list to the offending line, which the caller takes from its front for
            // the message.
            fc.lineOf.assign(1, lineNumber);
            ui::CloseFile(file);
            return READ_DECIMAL_COMMA;
        }
        std::array<double, MEAS_COLUMNS> read{};
        const int count = ScanNumbers(line, read.data(), MEAS_COLUMNS);
        for (int k = 0; k < count; ++k) columns[static_cast<std::size_t>(k)] = read[static_cast<std::size_t>(k)];
        std::array<double, MEAS_COLUMNS> point{};
        // Scales into a separate array, as `columns` must stay unscaled for the next line.
        for (int k = 0; k < MEAS_COLUMNS; ++k)
            point[static_cast<std::size_t>(k)] = columns[static_cast<std::size_t>(k)] * factors[k];
        fc.points.push_back(point);
        fc.lineOf.push_back(lineNumber);
        if (ReadDataLine(file, line, MEAS_LINE_LENGTH, fc.origin, lineNumber) < 0) break;
    }
    ui::CloseFile(file);
    return READ_OK;
}

// The message of a file that is refused for a value it holds.
void Refuse(const std::string& path, int line, const std::string& what) {
    // A line number of 0 means that the value came from a default or from no single line, and the
    // message then names just the file.
    VELDOErrorMessage(READ_TITLE, line > 0 ? ui::Format("Measurement file %s, line %i:\n%s", path, line, what)
                                           : ui::Format("Measurement file %s:\n%s", path, what));
}

bool Finite(const std::vector<double>& v) {
    // An empty array passes.
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// The fitter's abscissa and ordinate of one point by fitted type (0 when the type has none).
void FitterPoint(int fittedType, const std::array<double, MEAS_COLUMNS>& c, double A, double& x, double& y) {
    // The columns come in basic units and A in cm2. The results carry the same scales as the
    // arrays of the records, for example 1000 * current / area for a current density. Each pair of
    // types shares one formula.
    const double c1 = c[0], c2 = c[1], c3 = c[2];
    x = c1;
    switch (fittedType) {
        case 1:
        case 2: y = 1000.0 * c2 / A; break;
        case 3:
        case 4: y = 1e9 * c2 / A; break;
        case 5:
        case 6: y = c3 / A; break;
        case 7:
        // Equals 1 / (1e9 * C / A)^2, the same quantity as the Mott array of a record.
        case 8: y = 1e-18 * A * A / (c2 * c2); break;
        case 9:
        case 10: y = 1e9 * c2 / A; break;
        case 11:
        case 12: y = c3 / A; break;
        case 13:
        case 14: y = (c3 / A) / (TWO_PI * c1); break;
        case 15:
        case 16: {
            // The impedance of a conductance G parallel to a capacitance C is (G - jwC) / (G^2 +
            // w^2 C^2). Times the area, its real part becomes x and its imaginary part y. The
            // denominator is not 0 for points with both at 0, because the caller refuses them
            // earlier.
            const double w = TWO_PI * c1;
            const double d = c3 * c3 + w * w * c2 * c2;
            x = A * c3 / d;
            y = -w * A * c2 / d;
            break;
        }
        case 17:
        case 18:
            x = 1e9 * c1;
            y = 100.0 * c2;
            break;
        case 19:
        case 20:
            // Photon energy in eV from the wavelength in metres: 5.5e-7 gives about 2.25.
            x = 1.239977e-6 / c1;
            y = 100.0 * c2;
            break;
        default: x = y = 0.0; break;
    }
}

}  // namespace

// Returns 1 when the record holds a complete curve, else -1. A refused record keeps its name and
// type with npoints and show at 0. Any `mode` of 100 or more also names a row of the curve fitter.
int ConstructMeasurementListItem(const std::string& path, Measurement* m, int mode, int type) {
    if (m == nullptr) return -1;
    m->filename = path;
    m->type = type;
    // All four kinds are released before one is made, so a record that is used again holds data of
    // its present type alone.
    m->ivmeasdata.reset();
    m->cvmeasdata.reset();
    m->cfmeasdata.reset();
    m->qemeasdata.reset();
    m->npoints = 0;
    m->show = 0;
    switch (type) {
        case MEAS_QE: m->qemeasdata = std::make_unique<QEMeasData>(); break;
        case MEAS_IV: m->ivmeasdata = std::make_unique<IVMeasData>(); break;
        case MEAS_CV: m->cvmeasdata = std::make_unique<CVMeasData>(); break;
        case MEAS_CF: m->cfmeasdata = std::make_unique<CfMeasData>(); break;
        default: break;
    }
    // After a failed opening the header values are 0.
    if (m->qemeasdata) m->qemeasdata->Pin = 0.0;
    if (m->ivmeasdata) m->ivmeasdata->Pin = 0.0;
    if (m->cvmeasdata) m->cvmeasdata->frequency = 0.0;

    std::array<double, MEAS_COLUMNS> factors{1, 1, 1, 1, 1};
    FileContents fc;
    const int read = ReadMeasurementFile(path, type, factors.data(), fc);
    if (read == READ_NOT_OPENED) {
        VELDOErrorMessage(READ_TITLE, ui::Format("Measurement file %s could not be opened", path));
        return -1;
    }
    // Stored before the checks, so a record that is refused later still shows the header values of
    // its file.
    m->area = fc.area;
    m->temperature = fc.temperature;
    if (m->ivmeasdata) m->ivmeasdata->Pin = fc.Pin, m->ivmeasdata->dark = fc.dark;
    if (m->qemeasdata) m->qemeasdata->Pin = fc.Pin, m->qemeasdata->dark = fc.dark, m->qemeasdata->bias = fc.bias;
    if (m->cvmeasdata) m->cvmeasdata->frequency = fc.frequency;
    if (m->cfmeasdata) m->cfmeasdata->bias = fc.bias;
    if (read == READ_DECIMAL_COMMA) {
        Refuse(path, fc.lineOf.front(),
               "the numbers are written with a decimal comma; write them with a decimal point");
        return -1;
    }
    if (read == READ_NO_DATA || fc.points.empty()) {
        VELDOErrorMessage(READ_TITLE, ui::Format("Measurement file: no data line found in %s", path));
        return -1;
    }

    // Header values the arrays are formed with.
    const double A = fc.area;
    // Checked before any array is formed, because nearly every curve is divided by the area.
    if (!std::isfinite(A) || A <= 0.0) {
        Refuse(path, fc.headerLine[H_AREA], ui::Format("the cell area (%f cm2) is not a positive number", A));
        return -1;
    }
    const struct {
        HeaderValue which;
        double value;
        const char* name;
    } headers[] = {{H_TEMPERATURE, fc.temperature, "the temperature"},
                   {H_PIN, fc.Pin, "the incident light power"},
                   {H_FREQUENCY, fc.frequency, "the measurement frequency"},
                   {H_BIAS, fc.bias, "the bias voltage"}};
    // Values left at their default pass, so a refusal points at a line of the header.
    for (const auto& h : headers)
        if (!std::isfinite(h.value)) {
            Refuse(path, fc.headerLine[h.which], std::string(h.name) + " is not a finite number");
            return -1;
        }
    const int n = static_cast<int>(fc.points.size());
    for (int i = 0; i < n; ++i) {
        const auto& c = fc.points[static_cast<std::size_t>(i)];
        const int line = fc.lineOf[static_cast<std::size_t>(i)];
        // All columns are tested, also those the type does not use, after scaling.
        for (int k = 0; k < MEAS_COLUMNS; ++k)
            if (!std::isfinite(c[static_cast<std::size_t>(k)])) {
                Refuse(path, line, ui::Format("the %s is not a finite number", ColumnName(type, k)));
                return -1;
            }
        const char* why = nullptr;
        // These refusals keep the formulas below from dividing by 0: the photon energy divides by
        // the wavelength, G/w by the frequency, the impedance by G^2 + w^2 C^2, and 1/C^2 by the
        // capacitance.
        if (type == MEAS_QE && c[0] <= 0.0) why = "the wavelength is not positive";
        if (type == MEAS_CF && c[0] <= 0.0) why = "the frequency is not positive";
        if (type == MEAS_CF && c[1] == 0.0 && c[2] == 0.0) why = "the capacitance and the conductance are both 0";
        if (type == MEAS_CV && c[1] == 0.0) why = "the capacitance is 0";
        if (why != nullptr) {
            Refuse(path, line, why);
            return -1;
        }
    }

    // The arrays, formed apart and kept only when every value is finite.
    auto column = [&](auto f) {
        // Builds one array by applying f to every point, so the arrays of a curve have the same
        // length and order.
        std::vector<double> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = f(fc.points[static_cast<std::size_t>(i)]);
        return v;
    };
    struct Named {
        const char* name;
        std::vector<double>* array;
    };
    // Local records that receive the arrays. The caller's record stays without data if a check
    // below fails.
    QEMeasData qe;
    IVMeasData iv;
    CVMeasData cv;
    CfMeasData cf;
    std::vector<Named> formed;
    switch (type) {
        case MEAS_QE:
            qe.lambda = column([](const auto& c) { return 1e9 * c[0]; });
            // Energy in eV from the wavelength in nm: 1239.977 / 550 is about 2.25.
            qe.hv = column([](const auto& c) { return 1239.977 / (1e9 * c[0]); });
            qe.IQE = column([](const auto& c) { return 100.0 * c[1]; });
            qe.absIQE = column([](const auto& c) { return 100.0 * std::fabs(c[1]); });
            formed = {{"wavelength", &qe.lambda}, {"photon energy", &qe.hv}, {"quantum efficiency", &qe.IQE}};
            break;
        case MEAS_IV:
            iv.V = column([](const auto& c) { return c[0]; });
            // Current density in mA/cm2: 0.03 A on 0.5 cm2 gives 60.
            iv.J = column([&](const auto& c) { return 1000.0 * c[1] / A; });
            formed = {{"current density", &iv.J}};
            break;
        case MEAS_CV:
            cv.V = column([](const auto& c) { return c[0]; });
            cv.C = column([&](const auto& c) { return 1e9 * c[1] / A; });
            cv.G = column([&](const auto& c) { return c[2] / A; });
            cv.W = column([](const auto& c) { return 1e6 * c[3]; });
            cv.Napp = column([](const auto& c) { return c[4]; });
            cv.Mott = cv.C;
            // C is a non-zero number here, but a very small one can still overflow when its square
            // is inverted, so the result is among the arrays checked below.
            for (double& x : cv.Mott) x = 1.0 / (x * x);
            // Columns that are merely copied, such as V and Napp, are not listed, since their
            // values were tested above.
            formed = {{"capacitance per area", &cv.C},
                      {"conductance per area", &cv.G},
                      {"depletion width", &cv.W},
                      {"1/C^2", &cv.Mott}};
            break;
        case MEAS_CF: {
            // Same formula as types 15 and 16 of FitterPoint; the two must stay alike, or the
            // fitted curve would differ from the one in the record.
            const auto Z = [&](const auto& c, bool real) {
                const double w = TWO_PI * c[0];
                const double d = c[2] * c[2] + w * w * c[1] * c[1];
                return real ? A * c[2] / d : -w * A * c[1] / d;
            };
            cf.f = column([](const auto& c) { return c[0]; });
            cf.C = column([&](const auto& c) { return 1e9 * c[1] / A; });
            cf.G = column([&](const auto& c) { return c[2] / A; });
            cf.G_w = column([&](const auto& c) { return (c[2] / A) / (TWO_PI * c[0]); });
            cf.ReZ = column([&](const auto& c) { return Z(c, true); });
            cf.ImZ = column([&](const auto& c) { return Z(c, false); });
            // Not read from the file; sized to the curve and filled with 0.
            cf.Nt.assign(static_cast<std::size_t>(n), 0.0);
            cf.Et.assign(static_cast<std::size_t>(n), 0.0);
            cf.deriv.assign(static_cast<std::size_t>(n), 0.0);
            formed = {{"capacitance per area", &cf.C},
                      {"conductance per area", &cf.G},
                      {"G/w", &cf.G_w},
                      {"real part of the impedance", &cf.ReZ},
                      {"imaginary part of the impedance", &cf.ImZ}};
            break;
        }
        default: break;
    }
    // Finite input can still overflow in the division or the squares. Index i leads back to the
    // file line, because points and lines were stored together.
    for (const Named& a : formed)
        for (int i = 0; i < n; ++i)
            if (!std::isfinite((*a.array)[static_cast<std::size_t>(i)])) {
                Refuse(path, fc.lineOf[static_cast<std::size_t>(i)],
                       ui::Format("the %s formed from it is not a finite number", a.name));
                return -1;
            }

    // The curve fitter's copy, formed before anything is stored.
    const int fittedType = mode >= 100 ? (mode - 100) / 100 : 0;
    const int slot = mode >= 100 ? (mode - 100) % 100 : -1;
    std::vector<double> xdata, ydata;
    if (mode >= 100 && slot < MAX_NUM_FITMEASUREMENTS) {
        xdata.assign(static_cast<std::size_t>(n), 0.0);
        ydata.assign(static_cast<std::size_t>(n), 0.0);
        // Other fitted types leave the curve at zeros, with the right number of points.
        if (fittedType >= 1 && fittedType <= 20) {
            for (int i = 0; i < n; ++i)
                FitterPoint(fittedType, fc.points[static_cast<std::size_t>(i)], A, xdata[static_cast<std::size_t>(i)],
                            ydata[static_cast<std::size_t>(i)]);
            if (!Finite(xdata) || !Finite(ydata)) {
                Refuse(path, 0, "the curve to fit holds a value that is not a finite number");
                return -1;
            }
        }
    }

    // From here on nothing is refused, so record and fitter row are filled together.
    m->npoints = n;
    m->show = 1;
    switch (type) {
        case MEAS_QE:
            // The move replaces the whole object, so the header values set earlier must be put
            // into the new one as well.
            qe.Pin = fc.Pin, qe.dark = fc.dark, qe.bias = fc.bias;
            *m->qemeasdata = std::move(qe);
            break;
        case MEAS_IV:
            iv.Pin = fc.Pin, iv.dark = fc.dark;
            *m->ivmeasdata = std::move(iv);
            break;
        case MEAS_CV:
            cv.frequency = fc.frequency;
            *m->cvmeasdata = std::move(cv);
            // Comes after the move and after npoints is set, because the calculation works on the
            // record itself. If it fails, the W and N of the file remain and the record still
            // counts as loaded.
            if (measurementDisplayHooks.measuredDopingSwitch != nullptr &&
                measurementDisplayHooks.measuredDopingSwitch() == 1)
                calcAppDopingMeasurement(m);
            break;
        case MEAS_CF:
            cf.bias = fc.bias;
            *m->cfmeasdata = std::move(cf);
            break;
        default: break;
    }
    if (mode >= 100 && slot < MAX_NUM_FITMEASUREMENTS) {
        // Takes over the arrays by move; a slot beyond the table was excluded, so the index is
        // valid.
        CurveFitMeasurement& row = theCurveFitter.measurement[static_cast<std::size_t>(slot)];
        row.npoints = n;
        row.xdata = std::move(xdata);
        row.ydata = std::move(ydata);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The list
// ---------------------------------------------------------------------------------------------

namespace {

// Gives the part of a record that can be swapped or moved while its links to its neighbours stay
// in place.
MeasurementContents& Contents(Measurement& m) { return static_cast<MeasurementContents&>(m); }

// Links `record` directly after `at`; returns it.
Measurement* LinkAfter(Measurement* at, std::unique_ptr<Measurement> record) {
    // The plain pointer is taken before ownership moves into the list, since `record` is empty
    // afterwards. The old successor is taken over before at->next is overwritten.
    Measurement* r = record.get();
    r->previous = at;
    r->next = std::move(at->next);
    if (r->next) r->next->previous = r;
    at->next = std::move(record);
    return r;
}

// Unlinks and releases `t`, which is not the head; returns its former successor.
Measurement* Unlink(Measurement* t) {
    // The predecessor owns `t`, so there must be one. `owned` keeps the record alive until its
    // successor has been handed on; the record is freed on return. The result is null when `t` was
    // the last.
    Measurement* prev = t->previous;
    std::unique_ptr<Measurement> owned = std::move(prev->next);
    prev->next = std::move(owned->next);
    if (prev->next) prev->next->previous = prev;
    return prev->next.get();
}

// Needs a head that is not null.
Measurement* Last(Measurement* head) {
    Measurement* m = head;
    while (m->next) m = m->next.get();
    return m;
}

}  // namespace

Measurement* FindMeasurement(Measurement* head, int listindex) {
    // Stops at a negative index, so an empty list, whose head record still exists, gives null.
    for (Measurement* m = head; m != nullptr && m->listindex >= 0; m = m->next.get())
        if (m->listindex == listindex) return m;
    return nullptr;
}

void clearMeasurementData(Measurement* record) {
    if (record == nullptr || record->type < MEAS_QE || record->type > MEAS_CF) return;
    // The plots go first, while the record still has its data and plot handles for the hook to
    // use.
    if (measurementDisplayHooks.deletePlots != nullptr) measurementDisplayHooks.deletePlots(*record);
    record->ivmeasdata.reset();
    record->cvmeasdata.reset();
    record->cfmeasdata.reset();
    record->qemeasdata.reset();
    // The record stays in the list with its name and type but without points.
    record->show = 0;
    record->npoints = 0;
}

// Marks the curves as not drawn without calling deletePlots, so it suits the case where the plots
// themselves are already gone.
void UnplotAllMeasurements(Measurement* head) {
    for (Measurement* m = head; m != nullptr && m->listindex >= 0; m = m->next.get()) {
        if (m->ivmeasdata) m->ivmeasdata->plothandle = MEAS_NOT_PLOTTED;
        if (m->qemeasdata) m->qemeasdata->plothandle = MEAS_NOT_PLOTTED;
        if (m->cvmeasdata) m->cvmeasdata->plothandle.fill(MEAS_NOT_PLOTTED);
        if (m->cfmeasdata) m->cfmeasdata->plothandle.fill(MEAS_NOT_PLOTTED);
        m->show = 0;
    }
}

// The head record stays at its address through every action, and changes at the front move
// contents instead of the record. The result is 0 throughout; `loaded` tells how many files were
// read completely.
int InsertMeasurementsInStack(Measurement* head, const std::vector<std::string>& files, int position, int action,
                              int mode, int type, int* loaded) {
    if (loaded != nullptr) *loaded = 0;
    if (head == nullptr) return 0;
    Measurement* target = head;
    // A position past the end leaves target null: additions then go to the end of the list, and
    // replacing or deleting does nothing.
    for (int k = 0; k < position && target != nullptr; ++k) target = target->next.get();
    const bool empty = head->listindex < 0;

    if (action == MEAS_MOVE_UP || action == MEAS_MOVE_DOWN) {
        if (empty) return 0;
        // Moving up is treated as moving the predecessor down. For position 2 the target becomes
        // 1, and records 1 and 2 swap contents. The first record cannot go up, nor the last one
        // down.
        if (action == MEAS_MOVE_UP) target = target != nullptr ? target->previous : nullptr;
        if (target == nullptr || !target->next) return 0;
        std::swap(Contents(*target), Contents(*target->next));
    } else {
        Measurement* insertion = target != nullptr ? target : Last(head);
        int add = action;
        if (action == MEAS_DELETE || action == MEAS_REPLACE) {
            if (empty || target == nullptr) return 0;
            clearMeasurementData(target);
            // The head cannot be unlinked, so it takes over the contents of its successor and that
            // record is dropped instead. A head without successor becomes the empty list.
            if (target == head) {
                if (!head->next) {
                    head->listindex = -1;
                } else {
                    // Held in its own pointer, so that it outlives the taking of its contents and
                    // of its next record. It is freed at the end of this block.
                    std::unique_ptr<Measurement> successor = std::move(head->next);
                    Contents(*head) = std::move(Contents(*successor));
                    head->next = std::move(successor->next);
                    if (head->next) head->next->previous = head;
                }
                insertion = head;
            } else {
                // Once the last record is gone there is nothing to insert before, so its
                // replacement goes after the predecessor.
                const bool wasLast = !target->next;
                Measurement* prev = target->previous;
                insertion = Unlink(target);
                if (wasLast) {
                    insertion = prev;
                    add = MEAS_ADD_AFTER;
                }
            }
            // In the other cases `insertion` is the record that has moved into the freed place, so
            // inserting before it puts the new files at the old position.
            if (action == MEAS_REPLACE && add == MEAS_REPLACE) add = MEAS_ADD_BEFORE;
        }
        if ((action == MEAS_REPLACE || add == MEAS_ADD_AFTER || add == MEAS_ADD_BEFORE) && action != MEAS_DELETE) {
            const int count = static_cast<int>(files.size());
            for (int f = 0; f < count; ++f) {
                // Inserting before runs through the files backwards to keep their order: with
                // files a, b and record X, b goes before X and then a before b, giving a, b, X.
                const std::string& file = files[static_cast<std::size_t>(add == MEAS_ADD_BEFORE ? count - 1 - f : f)];
                auto record = std::make_unique<Measurement>();
                // A file that could not be read still gets its record in the list; just the count
                // leaves it out.
                if (ConstructMeasurementListItem(file, record.get(), mode, type) == 1 && loaded != nullptr) ++*loaded;
                if (head->listindex < 0) {
                    // An empty list uses its head for the first file. The index must become
                    // non-negative at once, because a negative one marks the list as empty for the
                    // next file and for the renumbering.
                    Contents(*head) = std::move(Contents(*record));
                    head->listindex = 0;
                    insertion = head;
                } else if (add == MEAS_ADD_BEFORE && insertion == head) {
                    // Nothing can be linked in front of the head, so the contents are swapped: the
                    // head gets the new file, and the record linked behind it carries the old
                    // contents.
                    std::swap(Contents(*head), Contents(*record));
                    LinkAfter(head, std::move(record));
                } else if (add == MEAS_ADD_BEFORE) {
                    // The new record becomes the next insertion point, so the following file lands
                    // in front of it.
                    insertion = LinkAfter(insertion->previous, std::move(record));
                } else {
                    insertion = LinkAfter(insertion, std::move(record));
                }
            }
        }
    }
    // Renumbers the whole list after each completed action. The type index is counted anew for the
    // given type alone; records of other types keep theirs.
    int index = 0;
    int typeCount = 0;
    for (Measurement* m = head; m != nullptr && m->listindex >= 0; m = m->next.get()) {
        m->listindex = index++;
        if (m->type == type) m->typeindex = typeCount++;
    }
    if (mode == MEAS_DISPLAY_LIST && measurementDisplayHooks.fillList != nullptr)
        measurementDisplayHooks.fillList(type);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The curve fitter and the apparent doping
// ---------------------------------------------------------------------------------------------

int KiesCurveFitMeting(int type, std::string& path, int code) {
    // Returns 1 and sets `path` only after the file was chosen, found and read completely;
    // otherwise `path` keeps its old value.
    if (selectCurveFitMeasurementFile == nullptr) return 0;
    std::string chosen;
    if (selectCurveFitMeasurementFile(type, chosen) != 1 || !ui::FileExists(chosen)) return 0;
    int loaded = 0;
    // `code` is passed on as the mode, so reading the file also fills the fitter row packed into
    // it. Position 0 puts the record at the front of the list.
    InsertMeasurementsInStack(&eerstemeting, {chosen}, 0, MEAS_ADD_BEFORE, code, type, &loaded);
    if (loaded != 1) return 0;
    path = chosen;
    return 1;
}

// Returns the number of points calculated, or -1 with the record unchanged. Needs V, C and Mott as
// the reader stores them.
int calcAppDopingMeasurement(Measurement* record) {
    if (record == nullptr || !record->cvmeasdata) return -1;
    CVMeasData& cv = *record->cvmeasdata;
    const MottSchottkyFitShape shape = ClampedMottSchottkyFit(NW);
    // Takes the shortest of the arrays, so that none is read or written past its end.
    const int n =
        std::min({record->npoints, static_cast<int>(cv.V.size()), static_cast<int>(cv.C.size()),
                  static_cast<int>(cv.Mott.size()), static_cast<int>(cv.W.size()), static_cast<int>(cv.Napp.size())});
    // The local slope is fitted over a window of points, so the curve must be longer than that
    // window.
    if (n <= shape.window) return -1;
    const MeshData& mesh = currentCalcVars.mesh;
    double xj = 0.0;
    if (NW.epsilonMode == 1) {
        const LayerNodes nodes = NodesOfLayer(mesh, NW.layer);
        if (nodes.count == 0) {
            VELDOErrorMessage(DOPING_TITLE,
                              ui::Format("The apparent doping of %s is not computed:\nthe junction layer (%i) names "
                                         "no layer of the present mesh; the file's W and N are kept.",
                                         record->filename, NW.layer + 1));
            return -1;
        }
        // Position of the layer's edge on the chosen side. With first node 10 and 5 nodes, side -1
        // takes node 10 and any other side node 14.
        xj = mesh.x_um[static_cast<std::size_t>(NW.side == -1 ? nodes.first : nodes.first + nodes.count - 1)];
    }
    const CalculationParameters* calc = currentCalcVars.calcParas;
    // Without calculation parameters, and at nodes beyond the mesh, the constant permittivity and
    // a net doping of 0 apply.
    std::vector<double> eps(MAX_NUM_MESHPOINTS, NW.constant_epsilon), net(MAX_NUM_MESHPOINTS, 0.0);
    if (calc != nullptr)
        for (int k = 0; k < std::min(mesh.N, MAX_NUM_MESHPOINTS); ++k) {
            eps[static_cast<std::size_t>(k)] = calc->Eps_x[static_cast<std::size_t>(k)];
            net[static_cast<std::size_t>(k)] =
                calc->ND_x[static_cast<std::size_t>(k)] - calc->NA_x[static_cast<std::size_t>(k)];
        }
    // 0.0259 V is the thermal voltage near room temperature, used when no calculation supplies
    // one.
    const double thermalVoltage = calc != nullptr ? calc->kTq : 0.0259;
    std::vector<double> oneOverC2(static_cast<std::size_t>(n)), W(static_cast<std::size_t>(n)),
        N(static_cast<std::size_t>(n));
    // Changes 1/C^2 from nF/cm2 to F/m2 units. A capacitance of 10 nF/cm2 is 1e-4 F/m2; Mott is
    // 0.01 and the result 1e8. The division of C by 100000 below is the same change.
    for (int i = 0; i < n; ++i) oneOverC2[static_cast<std::size_t>(i)] = cv.Mott[static_cast<std::size_t>(i)] * 1e10;
    for (int i = 0; i < n; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        W[u] = SCL_WidthFrom1_C(cv.C[u] / 100000.0, NW, 0.0);
        // A width or doping that is not finite is stored as 0, so the arrays stay finite.
        if (!std::isfinite(W[u])) W[u] = 0.0;
        double slope = 0.0;
        // Points without a usable slope keep the 0 that N was filled with.
        if (LocalMottSchottkySlope(cv.V.data(), oneOverC2.data(), n, i, shape, slope) == 1) {
            N[u] =
                ApparentDopingFromMottSchottkySlope(slope, NW, mesh, eps.data(), net.data(), thermalVoltage, W[u], xj);
            if (!std::isfinite(N[u])) N[u] = 0.0;
        }
    }
    // Written back only now, after every point is done. Points beyond n, if there are any, keep
    // the values of the file.
    std::copy(W.begin(), W.end(), cv.W.begin());
    std::copy(N.begin(), N.end(), cv.Napp.begin());
    return n;
}
