// The set command's "scriptvariable" targets.
#include <cctype>
#include <climits>
#include <string>

#include "datafiles/paths.h"
#include "model/error_log.h"
#include "script/script_state.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "script/set_command.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

constexpr const char* TARGET_TITLE = "Error in interpreting target of Set scriptvariable command";
constexpr const char* VECTOR_TARGET_TITLE = "Error in interpreting the vector-target of Set scriptvariable command";
constexpr const char* ARGUMENT_TITLE = "Error in interpreting argument of Set scriptvariable command";

// Combines the report and the failure value, so a refusal is a single return statement. It undoes
// nothing: a caller that has already changed the script state must restore it before leaving this
// way.
int Fail(const char* title, const std::string& text) {
    VELDOErrorMessage(title, text);
    return -1;
}

// The keyword's first occurrence in `text` starts right after its first character.
bool AtOne(const std::string& text, const char* keyword) {
    // A slot target is one letter followed by a keyword: "aindex" matches "index" at position 1,
    // while a bare "index" is found at 0 and does not match.
    return ui::FindPattern(text, 0, -1, keyword, false, false) == 1;
}

}  // namespace

int ProcessSetScriptvariableCommand(const std::string& part2, const std::string& part3, const std::string& value,
                                    ScriptState* script, const std::string& line) {
    ScriptState& s = *script;
    const std::string commandLine = "Command line: " + line;
    // The value as a number; false after a reported error or an empty value (nothing is stored).
    const auto read = [&](double& number) {
        bool ok = false;
        number = ScriptValueToNumerical(value, script, line, &ok);
        // Only an empty value gets a message here; when other text fails, this lambda adds none
        // and just returns false.
        if (!ok && value.empty()) VELDOErrorMessage(TARGET_TITLE, commandLine + "\nNo value given");
        return ok;
    };
    // The field is written last, after both the evaluation and the conversion to int have
    // succeeded, so a refused value leaves the old setting in place.
    const auto storeInt = [&](int& field) {
        double number = 0.0;
        if (!read(number)) return -1;
        int whole = 0;
        if (!TruncateToInt(number, whole))
            return Fail(TARGET_TITLE, commandLine + "\nthe number cannot be stored as a whole number");
        field = whole;
        return 0;
    };
    const auto storeReal = [&](double& field) {
        double number = 0.0;
        if (!read(number)) return -1;
        field = number;
        return 0;
    };

    if (BeginsWithKeyword(part2, "maxiteration")) return storeInt(s.maxiteration);
    if (BeginsWithKeyword(part2, "status")) return storeInt(s.status);
    if (BeginsWithKeyword(part2, "mode")) return storeInt(s.mode);
    if (BeginsWithKeyword(part2, "looperror")) return storeReal(s.looperror);
    if (BeginsWithKeyword(part2, "maxerror")) return storeReal(s.maxerror);

    const int slot = part2.empty() ? -1 : GetSCRmode(part2[0]);
    // Keeps the subscript in range when the first letter names no slot. Slot 0 is then only a
    // placeholder: each use of k below is guarded by slot >= 0.
    const auto k = static_cast<std::size_t>(slot < 0 ? 0 : slot);
    const bool slotTarget =
        AtOne(part2, "index") || AtOne(part2, "value") || AtOne(part2, "vector") || AtOne(part2, "name");
    // A slot keyword after an unknown letter is refused here, so the tests below cannot take it
    // for another kind of target.
    if (slotTarget && slot < 0) return Fail(TARGET_TITLE, commandLine);

    if (slot >= 0 && AtOne(part2, "index")) return storeInt(s.index[k]);
    if (slot >= 0 && AtOne(part2, "value")) return storeReal(s.value[k]);
    // The text after the bracket selects the element in one of three ways: a leading integer, the
    // word "last", or an expression to evaluate. Elements count from 0.
    if (slot >= 0 && AtOne(part2, "vector[")) {
        const int length = s.dimension[k];
        const std::string indexText = part2.substr(part2.find('[') + 1);
        long long i = 0;
        if (LeadingInteger(indexText, i)) {
            // A literal -1 appends: a vector of three grows to four and the value lands in element
            // 3. While the value is evaluated, the script state already holds the longer vector.
            // An index expression that works out to -1 does not append; it is refused further
            // down.
            if (i == -1) {
                if (length >= MAX_SCRIPT_VECTOR_LENGTH)
                    return Fail(TARGET_TITLE, commandLine + "\nthe target vector is full");
                // The vector grows before the value is read; a value that cannot be read undoes it.
                ResizeScriptVector(s, slot, length + 1);
                double number = 0.0;
                if (!read(number)) {
                    ResizeScriptVector(s, slot, length);
                    return -1;
                }
                s.svector[k].back() = number;
                return 0;
            }
            // Checks literal indexes. For an empty vector the reported range runs from 0 to -1, so
            // no index fits.
            if (i < 0 || i >= length)
                return Fail(TARGET_TITLE,
                            ui::Format("%s\nIndex of target %s out of range\nIndex = %i; min = 0; max = %i",
                                       commandLine, SCRname[k], static_cast<int>(i), length - 1));
        } else if (BeginsWithKeyword(indexText, "last")) {
            // Five elements give index 4; an empty vector gives -1, which the check below refuses.
            i = static_cast<long long>(length) - 1;
        } else {
            bool ok = false;
            const double number = ScriptValueToNumerical(indexText, script, line, &ok);
            int whole = -1;
            // An index that cannot be evaluated or converted becomes -1, so that one range check
            // covers this case too.
            i = ok && TruncateToInt(number, whole) ? whole : -1;
        }
        // This must come before the element is written: neither "last" nor a computed index has
        // been checked against the length so far.
        if (i < 0 || i >= length) return Fail(VECTOR_TARGET_TITLE, commandLine);
        double number = 0.0;
        if (!read(number)) return -1;
        s.svector[k][static_cast<std::size_t>(i)] = number;
        return 0;
    }
    // Without a bracket the value goes in at the front and the existing elements move up one
    // place: storing 3 into {4, 5} gives {3, 4, 5}.
    if (slot >= 0 && AtOne(part2, "vector") && ui::FindPattern(part2, 0, -1, "vector[", false, false) < 0) {
        if (s.dimension[k] >= MAX_SCRIPT_VECTOR_LENGTH)
            return Fail(TARGET_TITLE, commandLine + "\nthe target vector is full");
        double number = 0.0;
        if (!read(number)) return -1;
        s.svector[k].insert(s.svector[k].begin(), number);
        // The insertion bypasses ResizeScriptVector, so the recorded length has to be raised by
        // hand to stay equal to the vector's size.
        s.dimension[k] += 1;
        return 0;
    }
    // "n" and a lower-case slot letter set a vector's length, as in "na" for vector a. The index,
    // value and vector targets are handled earlier, so "nvalue" is not read as the length of v.
    if (part2.size() > 1 && part2[0] == 'n' && std::islower(static_cast<unsigned char>(part2[1])) &&
        GetSCRmode(part2[1]) >= 0) {
        double number = 0.0;
        if (!read(number)) return -1;
        int whole = 0;
        // Both ends are allowed: 0 empties the vector and MAX_SCRIPT_VECTOR_LENGTH fills it. The
        // check comes before the resize, so a refused length leaves the contents alone.
        if (!TruncateToInt(number, whole) || whole < 0 || whole > MAX_SCRIPT_VECTOR_LENGTH)
            return Fail(TARGET_TITLE,
                        ui::Format("%s\na vector length must lie in [0,%i]", commandLine, MAX_SCRIPT_VECTOR_LENGTH));
        ResizeScriptVector(s, GetSCRmode(part2[1]), whole);
        return 0;
    }
    if (slot >= 0 && AtOne(part2, "name")) {
        // The value is taken as text, without evaluation, and cut to SCRIPT_TEXT_LENGTH - 1
        // characters; an empty value clears the name.
        s.name[k] = value.substr(0, SCRIPT_TEXT_LENGTH - 1);
        return 0;
    }
    if (BeginsWithKeyword(part2, "filename")) {
        if (BeginsWithKeyword(part3, "veldo")) {
            // With no value given, the script's current file name is the one passed through the
            // path check, and the resulting path replaces it.
            std::string name = value.empty() ? ScriptFileName(s) : value;
            std::string path;
            CheckVELDOPaths(&path, nullptr, name, DetermineVELDOFiletype(name));
            SetScriptFileName(s, path);
            return 0;
        }
        if (part3.empty()) {
            // Without a third part the name is stored as given, with no path check, even when it
            // is empty.
            SetScriptFileName(s, value);
            return 0;
        }
        return Fail(ARGUMENT_TITLE, commandLine + "\nThird part of argument not recognised: " + part3);
    }
    return Fail(ARGUMENT_TITLE, commandLine + "\nSecond part of argument not recognised: " + part2);
}
