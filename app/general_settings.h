// The general settings section that closes the all-settings file: error reporting, output lists
// after a convergence error, the voltage range of recorded cell characteristics and the cutting of
// distributed defects into single levels. The settings live on the numerical settings panel.
#pragma once

#include <optional>
#include <string>

// The seven settings; a reader leaves a setting the file does not give empty.
struct GeneralSettings {
    std::optional<int> errorMessageMode;   // panel control 58, ErrorMessageMode
    std::optional<int> actionListMode;     // control 23, ActionListMode
    std::optional<double> recordingVmax;   // control 25, V
    std::optional<double> recordingDvMin;  // control 24, V
    std::optional<int> discretisations;    // control 73, energy levels of a distribution
    std::optional<double> widthTail;       // control 72, characteristic energies
    std::optional<double> widthGauss;      // control 50, characteristic energies
};

// The section's text for complete settings: an empty line and the seven setting lines, each
// ended by "\n". Settings left empty are written as 0; the number of levels is written within 2
// to 100, as the reader takes it (an empty one as 2).
std::string GeneralSettingsText(const GeneralSettings& settings);

// Reads a file holding the section: the whole file first, then its lines in file order; a later
// line for the same setting wins. A line without a readable number keeps the setting. A number of
// levels outside 2 to 100 is brought into that range with a message. Lines are read whole up to
// 4096 bytes; a longer line, a line holding a NUL byte or a read error refuses the file with one
// message naming the file and the line, and then `settings` is left as it was. Returns -2 after a
// complete read, -1 when the file is refused or cannot be opened (reported), and -3 when it does
// not exist (not reported).
int ReadGeneralSettingsFile(const std::string& path, GeneralSettings& settings);

// The settings as the numerical settings panel shows them.
GeneralSettings GeneralSettingsFromPanel();
// Sets the panel controls and the global settings that mirror them, for each setting given.
void ApplyGeneralSettings(const GeneralSettings& settings);

// Writes the section from the panel into an open file, after a comment header when `header` is
// not 0. A panel number that is not finite is refused with a message and nothing is written:
// returns -1 then, 0 otherwise.
int SaveGeneralVELDOSettings(int file, int header);
// The same for the settings given (every setting as written by GeneralSettingsText).
int WriteGeneralSettings(int file, const GeneralSettings& settings, int header);
// Reads the section from the file at `path` (a bare name is taken from the definition directory)
// and applies what it gives. Returns as ReadGeneralSettingsFile.
int SetGeneralVELDOSettingsFromFile(const std::string& path);
