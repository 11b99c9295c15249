// The program's directory, its data directories and its version texts, fixed once at start-up.
#pragma once

#include <string>

// The product text that opens the version text and most panel titles.
inline constexpr const char* VELDO_PRODUCT_TEXT = "VELDO 3.3.07";

// The version text: product, program file name and the program file's date and time.
extern std::string VERSION;

// The program's directory (no trailing separator) and the fourteen data directories below it.
extern std::string VELDO_DIRECTORY;
extern std::string VELDO_DEFINITION_DIRECTORY;
extern std::string VELDO_ABSORPTION_DIRECTORY;
extern std::string VELDO_GENERATION_DIRECTORY;
extern std::string VELDO_SCRIPT_DIRECTORY;
extern std::string VELDO_FILTER_DIRECTORY;
extern std::string VELDO_GRADING_DIRECTORY;
extern std::string VELDO_MATERIALS_DIRECTORY;
extern std::string VELDO_OCCUPATION_DIRECTORY;
extern std::string VELDO_OPTCAPT_DIRECTORY;
extern std::string VELDO_MEASUREMENTS_DIRECTORY;
extern std::string VELDO_SCALING_DIRECTORY;
extern std::string VELDO_SPECTRUM_DIRECTORY;
extern std::string VELDO_BDF_DIRECTORY;
extern std::string VELDO_RESULTS_DIRECTORY;

// Version of the user-interface layer (0 before start-up) and the texts naming the layer's and
// the operating system's versions.
extern int RTE_VERSION;
extern std::string RTE_VERSION_TEXT;
extern std::string WINDOWS_VERSION_TEXT;

// The version text for a program file name and its date and time:
// "VELDO 3.3.07 ORBU-Rivak: Version <name>, dated DD-MM-YYYY, HH:MM:SS".
std::string MakeVersionText(const std::string& programName, int month, int day, int year, int hours, int minutes,
                            int seconds);

// Forms VERSION from the program file: `programFile` as the program was started (argv[0]); the
// text names it without its directory, the date and time are those of the running executable.
// A file whose date cannot be read gives "..., dated unknown".
void FormVersionText(const std::string& programFile);

// Sets VELDO_DIRECTORY (a trailing separator is dropped) and forms the data directories below
// it, in their fixed order. Nothing is created or examined.
void SetVELDODirectories(const std::string& programDirectory);

// Forms RTE_VERSION, RTE_VERSION_TEXT and WINDOWS_VERSION_TEXT.
void FormEngineVersionTexts();

// Splits a name into drive ("C:"), directory (with its final separator) and file name; "\" and
// "/" both separate.
void SplitVELDOPath(const std::string& path, std::string& drive, std::string& directory, std::string& file);
