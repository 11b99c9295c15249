// The codes of a recorder row (record type, property, layer or AC part, defect, level), the
// keywords that stand for them in text, and the recorder settings file that stores the list.
#pragma once

#include <string>
#include <string_view>

struct Recorder;
struct RecorderParameter;

// Kinds of recorder code.
enum RecorderCodeKind : int { REC_KIND_TYPE = 1, REC_KIND_PROPERTY = 2, REC_KIND_LAYER = 3 };

// Defect codes of the first and second metastable defect of a layer.
inline constexpr int REC_DEFECT_METADEFECT1 = 100;
inline constexpr int REC_DEFECT_METADEFECT2 = 101;
// Layer codes with a meaning of their own.
inline constexpr int REC_LAYER_LAST = 20;
inline constexpr int REC_LAYER_AC_REAL = 21;
inline constexpr int REC_LAYER_AC_IMAGINARY = 22;
inline constexpr int REC_LAYER_AC_BOTH = 23;
inline constexpr int REC_LAYER_ALL = 24;
// A buffer of this size holds every keyword with its terminator.
inline constexpr int REC_KEYWORD_BUFFER = 64;

// Writes the keyword of `code` of `kind` into `text` (room for REC_KEYWORD_BUFFER characters); a
// code the kind lacks gives the kind's "invalid ... (should not occur)" text. Another kind leaves
// `text` as it was.
void REC_constantToRecorderKeyWord(int code, int kind, char* text);
std::string REC_constantToRecorderKeyWord(int code, int kind);
// The code of the keyword with which `text` begins (letters compared without regard to case,
// whatever follows ignored); -1 when none does. Property 26 and the group 122 are never read; the
// short "integrated (cumulated) recombination rate" reads as 28, and "general recombination total"
// reads as 94 only in a text shorter than 30 characters.
int RecorderKeyWordToREC_constant(std::string_view text, int kind);

// Whether the codes of `row` can be stored: every index the row's type and property use lies in
// the ranges of the recording store (or is -1 where the row does not use it).
bool RecorderRowInRange(const RecorderParameter& row);

// Writes `theRecorder` as a recorder settings file into the open `file`; a negative handle writes
// nothing. `withComments` 1 puts the comment header first. The type-flag line ends every file, also
// that of an empty list, so that an empty recorder reads back as one.
void SaveRecordSettingsInFile(int file, int withComments);
// Writes `theRecorder` whole into `path` (no comment header unless `withComments` is 1). A file
// that cannot be made or written is reported under `title` ("Unable to open file <path>"); the old
// file then stays. Returns 0 or -1.
int SaveRecordSettingsFile(const std::string& path, int withComments, const std::string& title);

// Replaces `theRecorder` by the contents of a recorder settings file (a bare name is looked for in
// the batch directory). Returns 0 when read; -3 when no such file exists (nothing reported); -1
// when the file cannot be opened or is refused (reported): an empty file, more than 150 recorder
// parameters, a setting line before the first "Recorder parameter" header or a code outside the
// store's ranges. A refused file changes nothing.
int SetRecordFromFile(const std::string& name);
// Reads a recorder settings file into `recorder` without touching `theRecorder` or the panel.
// `message` receives the reason of a refusal. Returns 0, -1 (cannot be opened or refused) or -3.
int ReadRecorderFile(const std::string& path, Recorder& recorder, std::string& message);

// After the recorder has been read, the recorder panel rebuilds its list and sets its rings
// through this routine; without one nothing on a panel changes.
extern void (*recorderListRebuild)();

// The title of the reader's messages.
inline constexpr const char* RECORDER_READ_TITLE = "Error whilst setting the recorder";
