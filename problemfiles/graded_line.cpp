// Reader and writer of the graded-parameter line.
#include "problemfiles/graded_line.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "datafiles/paths.h"
#include "model/error_log.h"
#include "problemfiles/definition_internal.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

// A number slot that still holds this value was not read.
constexpr double kNotRead = -2.0;

constexpr const char* kRefusedTitle = "Error whilst reading a graded parameter line";

std::string numberText(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// An integer code from a number of the line, truncated toward zero, when it lies in lo .. hi.
bool codeInRange(double v, int lo, int hi, int& code) {
    if (!std::isfinite(v)) return false;
    const double t = std::trunc(v);
    if (t < lo || t > hi) return false;
    code = static_cast<int>(t);
    return true;
}

struct ParsedLine {
    std::array<double, 9> slot{};
    int law = 0;
    int dependence = 0;
    bool fullForm = false;
};

// Reads the numbers of the line and decides its form. Returns an empty text, or why the line
// cannot be used (no number, a number beyond the range the program holds, a law that is not a known
// code, a dependence no int holds).
std::string gradedLineFault(const std::string& line, ParsedLine& p) {
    p.slot.fill(kNotRead);
    if (HoldsNonFiniteWord(line))
        return std::string("The line holds ") + NON_FINITE_WORD + "; it is not used:\n" + line;
    if (FirstNumberInUnit(line) || ui::Scan(line, "%s>%s[dt#]%9f", std::span<double>(p.slot)) < 1)
        return "The line holds no number; it is not used:\n" + line;
    auto read = [&](int i) { return p.slot[static_cast<std::size_t>(i - 1)] != kNotRead; };
    for (double v : p.slot)
        if (!HoldableNumber(v)) return std::string("The line holds ") + NUMBER_TOO_LARGE + "; it is not used:\n" + line;

    double lawValue = 0.0;
    double dependenceValue = 0.0;
    if (!read(7)) {
        lawValue = LAW_UNIFORM;
        dependenceValue = DEPENDENCE_UNIFORM;
    } else if (!read(8)) {
        lawValue = p.slot[6];
        dependenceValue = DEPENDENCE_COMPOSITION;
    } else if (!read(9)) {
        lawValue = p.slot[7];
        dependenceValue = DEPENDENCE_COMPOSITION;
    } else {
        lawValue = p.slot[7];
        dependenceValue = p.slot[8];
        p.fullForm = true;
    }
    if (!codeInRange(lawValue, 0, NUMBER_OF_GRADING_LAWS - 1, p.law))
        return "The grading law " + numberText(lawValue) + " is not one of 0 to 15; the line is not used:\n" + line;
    // Any other dependence is stored as read (the grading then follows the composition, as for
    // 0); only a number no integer can hold is refused.
    if (!codeInRange(dependenceValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), p.dependence))
        return "The grading dependence " + numberText(dependenceValue) +
               " is not a whole number the program can hold; the line is not used:\n" + line;
    return {};
}

// As gradedLineFault, reporting the fault. Returns false when the line cannot be used.
bool parseGradedLine(const std::string& line, ParsedLine& p) {
    const std::string fault = gradedLineFault(line, p);
    if (fault.empty()) return true;
    VELDOErrorMessage(kRefusedTitle, fault);
    return false;
}

// The grading file named after the ninth number, up to a tab or "[", without the blanks and
// tabs around it.
std::string gradingFileAfterNinthNumber(const std::string& line) {
    std::array<double, 9> slot{};
    std::string name;
    ui::Scan(line, "%s>%s[dt#]%9f%s[t9t91]", std::span<double>(slot), &name);
    const std::size_t begin = name.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const std::size_t end = name.find_last_not_of(" \t");
    return name.substr(begin, end - begin + 1);
}

std::string fileNamePart(const std::string& path) {
    std::string drive, directory, file;
    ui::SplitPath(path, drive, directory, file);
    return file;
}

bool beginsWithNoCase(const std::string& text, const std::string& prefix) {
    return ui::FindPattern(text, 0, static_cast<int>(prefix.size()), prefix, false, false) == 0;
}

}  // namespace

bool HoldableNumber(double v) { return std::isfinite(v) && std::fabs(v) <= LARGEST_FILE_NUMBER; }

bool HoldsNonFiniteWord(const std::string& line) {
    const std::size_t colon = line.find(':');
    const std::string_view text =
        colon == std::string::npos ? std::string_view(line) : std::string_view(line).substr(colon + 1);
    const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    // A word stands on its own: before it the start, a blank or one of "+-#:(,;=", after it the
    // end, a blank, a digit or one of "()[],;".
    const auto oneOf = [](char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; };
    const auto opens = [&](char c) { return std::isspace(static_cast<unsigned char>(c)) || oneOf(c, "+-#:(,;="); };
    const auto closes = [&](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
               oneOf(c, "()[],;");
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isLetter(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && isLetter(text[end])) ++end;
        std::string word(text.substr(i, end - i));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const bool standsAlone = (i == 0 || opens(text[i - 1])) && (end == text.size() || closes(text[end]));
        if (standsAlone && (word == "inf" || word == "infinity" || word == "nan")) return true;
        i = end;
    }
    return false;
}

bool FirstNumberInUnit(const std::string& line, bool afterColon) {
    std::size_t start = 0;
    if (afterColon) {
        start = line.find(':');
        if (start == std::string::npos) return false;
        ++start;
    }
    const std::size_t unit = line.find('[', start);
    if (unit == std::string::npos) return false;
    const std::size_t number = line.find_first_of("0123456789+-.", start);
    return number != std::string::npos && number > unit;
}

int InputLineToProfile(const std::string& line, Profile& profile) {
    ParsedLine p;
    if (!parseGradedLine(line, p)) return -1;
    const auto& s = p.slot;

    if (s[6] == kNotRead) {
        profile.pureA = profile.pureB = profile.par3 = s[0];
        profile.left = profile.right = s[0];
        profile.par4 = profile.par5 = 1.0;
    } else if (s[7] == kNotRead) {
        profile.pureA = s[0];
        profile.pureB = s[1];
        profile.par3 = s[2];
        profile.par4 = profile.par5 = s[3];
        profile.left = s[4];
        profile.right = s[5];
    } else {
        profile.pureA = s[0];
        profile.pureB = s[1];
        profile.par3 = s[2];
        profile.par4 = s[3];
        profile.par5 = s[4];
        profile.left = s[5];
        profile.right = s[6];
    }
    profile.law = p.law;
    profile.dependence = p.dependence;
    SetProfileScaleParameters(profile);

    if (p.fullForm && profile.law == LAW_FROM_FILE) {
        const std::string name = gradingFileAfterNinthNumber(line);
        if (!name.empty()) {
            CheckVELDOPaths(&profile.gradingfile, nullptr, name, FILEKIND_GRADING);
            profile.filestate = 0;  // a new file: its keyword lines are read at the next use
        }
    }
    return 0;
}

std::string GradedLineFault(const std::string& line) {
    ParsedLine p;
    return gradedLineFault(line, p);
}

int InputLineToShortProfile(const std::string& line, ShortProfile& shortProfile) {
    ParsedLine p;
    if (!parseGradedLine(line, p)) return -1;
    shortProfile.law = p.law;
    shortProfile.dependence = p.dependence;
    return 0;
}

std::string ProfileOutputText(const Profile& profile, const std::string& keyword, const std::string& unit,
                              int exponentForm, int width, int precision) {
    std::string text;
    for (double v :
         {profile.pureA, profile.pureB, profile.par3, profile.par4, profile.par5, profile.left, profile.right})
        if (!std::isfinite(v)) deffile::NonFiniteWatch::Note(keyword);
    ui::Fmt(text, "%s<%s :\t", keyword);
    const std::string numberFormat = exponentForm != 0 ? "%s[a]<%f[e2w*p*]\t" : "%s[a]<%f[w*p*]\t";
    for (double v :
         {profile.pureA, profile.pureB, profile.par3, profile.par4, profile.par5, profile.left, profile.right})
        ui::Fmt(text, numberFormat, width, precision, v);
    ui::Fmt(text, "%s[a]<%i[w2]\t", profile.law);
    ui::Fmt(text, "%s[a]<%i[w2]\t", profile.dependence);
    const std::string name = fileNamePart(profile.gradingfile);
    if (profile.law == LAW_FROM_FILE) ui::Fmt(text, "%s[a]<%s\t", name);
    ui::Fmt(text, "%s[a]<%s\n", unit);
    if (profile.law == LAW_FROM_FILE && beginsWithNoCase(keyword, "composition grading"))
        ui::Fmt(text, "%s[a]<Grading file: %s\n", name);
    return text;
}

int ProfileToOutputLine(int file, const Profile& profile, const std::string& keyword, const std::string& unit,
                        int exponentForm, int width, int precision) {
    return ui::WriteFile(file, ProfileOutputText(profile, keyword, unit, exponentForm, width, precision));
}

void PrintNumbers(int file, const double values[], int count, const std::string& numberFormat) {
    if (count <= 0 || values == nullptr) return;
    const std::string format = "%s<" + numberFormat + "\t";
    std::string text;
    for (int i = 0; i < count; ++i) {
        std::string field;
        ui::Fmt(field, format, values[i]);
        text += field;
    }
    ui::WriteFile(file, text);
}
