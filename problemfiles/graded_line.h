// The graded-parameter line of definition and material files: one graded property (a Profile)
// on one line, "keyword :" followed by seven values, the law, the dependence, for law 12 the
// grading file's name, and the unit text.
#pragma once

#include <string>

#include "model/profile.h"

// Reads a graded-parameter line (the keyword already recognised by the caller) into the profile:
// nine numbers give the seven values, the law and the dependence (and, for law 12, the grading
// file named after the ninth number); eight numbers the values and the law with dependence 0;
// seven numbers the older form (one value for par4 and par5) with dependence 0; fewer make the
// property uniform at the first number. Sets the scale flags from the law. A line without a
// number, a law outside 0 to 15 or a dependence outside 0 to 2 is refused with a message and
// leaves the profile unchanged.
// Returns 0, or -1 when the line was refused.
int InputLineToProfile(const std::string& line, Profile& profile);

// Why InputLineToProfile would refuse the line (without reporting it), or an empty text when it
// would take it. A number beyond the range of a double is refused too.
std::string GradedLineFault(const std::string& line);

// The largest magnitude a number of a definition or material file may have. The program holds
// each value in SI and in display units (up to a factor 1e12 apart) and writes it back in a file:
// a larger number would become infinite on the way and the saved file could not be read again.
inline constexpr double LARGEST_FILE_NUMBER = 1e290;
// The refusal text of a number beyond it.
inline constexpr const char* NUMBER_TOO_LARGE = "a number beyond the range the program can hold (1e290)";
// True for a finite number within LARGEST_FILE_NUMBER.
bool HoldableNumber(double v);

// True when the values of the line (the text after its first colon, or the whole text without
// one) hold a word that stands for a number that is not finite: "inf", "infinity" or "nan", in
// any case and with any sign ("-nan", "1.#INF", "nan(ind)"). Such a word is no number to the
// scanner, which would pass over it and take the next number in its place: the readers do not
// use such a line (a graded line refuses the file, any other line keeps its fields and is listed
// in the reader's warning).
bool HoldsNonFiniteWord(const std::string& line);
// The text of a graded line refused for such a word.
inline constexpr const char* NON_FINITE_WORD = "a value that is not a finite number (inf or nan)";

// True when the first character of the line (after its first colon when `afterColon`) that can
// begin a number stands inside the unit text that closes the line, "[...]": the line then holds
// no value of its own, and a digit of its unit ("[m^2/Vs]") must not be taken for one.
bool FirstNumberInUnit(const std::string& line, bool afterColon = false);

// The same line, keeping only the law and the dependence. Returns 0, or -1 when refused (the
// short profile is then unchanged).
int InputLineToShortProfile(const std::string& line, ShortProfile& shortProfile);

// The text ProfileToOutputLine writes: the graded line and, for a "composition grading" keyword
// of law 12, the "Grading file:" line after it. Exponent form when exponentForm is non-zero.
std::string ProfileOutputText(const Profile& profile, const std::string& keyword, const std::string& unit,
                              int exponentForm, int width, int precision);

// Writes the graded line of the profile into an open text file. Returns the number of
// characters written, or -1 when the write failed.
int ProfileToOutputLine(int file, const Profile& profile, const std::string& keyword, const std::string& unit,
                        int exponentForm, int width, int precision);

// Writes count values, each in the given number format (for example "%f[w9p3e2]") followed by
// a tab, without a line end. A count of 0 or less writes nothing.
void PrintNumbers(int file, const double values[], int count, const std::string& numberFormat);
