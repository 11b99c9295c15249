// The second working-point file (".wp2"): the initial-state working point of the metastable pass
// as its panel shows it, with the light block naming the spectrum or G(x) model by its batch
// keyword.
#pragma once

#include <string>
#include <vector>

// The rows of the neutral density and of its transmission.
inline constexpr int WP2_DENSITY_ROW = 10;
inline constexpr int WP2_TRANSMISSION_ROW = 11;

// A neutral density whose transmission (percent) is a finite number; the readers refuse others.
bool DensityHasTransmission(double density);

// Whether a transmission line (%) only repeats the neutral density's transmission as the writers
// round it (four decimals): the density then decides, as it is the exact value. A transmission
// that says otherwise (a file edited by hand) is taken as the later line.
bool TransmissionRepeatsDensity(double transmission, double density);

// The transmission (%) that a density gives as its line writes it (four decimals). Writers write
// this one: a reload takes the density and skips a transmission that repeats it, and the panel's
// own transmission, rounded apart from the density, did not always repeat it and was applied.
double TransmissionOfWrittenDensity(double density);

// One line of a second working-point file that the reader knows: its row of the keyword table
// (1 to 23), the line number, and its values (a number, a parameter index and value, or a name).
struct WP2Line {
    int row = 0;
    int line = 0;
    double number = 0.0;
    int index = 0;
    std::string name;
};

// Reads the whole file into the lines the reader knows, in file order (keywords begin their line,
// letters compared without regard to case; other lines are ignored). A line longer than 4096
// bytes, a NUL byte, a read error, a known keyword whose value is missing, or a file that holds
// no known line refuses the file with one message naming the file (and the line), and `lines` is
// left empty. Returns 0, -1 when refused or not readable, -3 when the file does not exist (not
// reported).
int ReadWP2File(const std::string& path, std::vector<WP2Line>& lines);

// Recognises one line: 1 with `line` filled, 0 for a line of no second working-point keyword, -1
// for a known keyword whose value is missing.
int ParseWP2Line(const std::string& text, int lineNumber, WP2Line& line);

// Applies the lines to the second working-point panel, `secondwp` and the model catalogue, in
// order. A parameter line of a model the catalogue does not hold changes nothing.
void ApplyWP2Lines(const std::vector<WP2Line>& lines);
void ApplyWP2Line(const WP2Line& line);

struct WorkPoint;
// The illumination block of a working point: the light source and its model (keyword and
// parameters) or file (bare name of the panel's file box), each keyword after `prefix`.
std::string LightBlockText(const WorkPoint& w, const std::string& prefix, int panel, int spectrumBox,
                           int generationBox);

// The file's setting lines from the panel (no comment header), each ended by "\n". Reads
// `secondwp` from the panel first.
std::string WP2Text();

// Writes the comment header (when `withHeader` is not 0) and the lines into an open file; nothing
// for a negative handle.
void SaveWP2InFile(int file, int withHeader);
// Reads the file at `path` (a bare name from the definition directory) into the panel and
// `secondwp`. Returns -1 or -3 when nothing was read (ReadWP2File), 0 when files of the problem
// are missing afterwards, else the result of the light-source switch.
int SetWP2FromFile(const std::string& path);
// Writes `path` whole (header, lines) or not at all; an unwritable target is reported and kept.
int SaveWP2File(const std::string& path, int withHeader);

// Button callbacks of the second working-point panel (left click). Return 0.
int SaveWP2Settings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int LoadWP2Settings(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
void RegisterSecondWorkpointFileCallbacks();
