// The command line: files named on it are filed by their extension, loaded in a fixed order, and a
// named script is run to its end.
#pragma once

#include <array>
#include <string>
#include <vector>

// Kinds of file the command line knows, in the order of the slots.
enum CommandLineSlot : int {
    SLOT_DEFINITION = 0,
    SLOT_ACTION_LIST,
    SLOT_ALL_SETTINGS,
    SLOT_GENERATION,
    SLOT_BATCH_SETTINGS,
    SLOT_RECORDER_SETTINGS,
    SLOT_SCRIPT,
    SLOT_SECOND_WORKPOINT,
    NUMBER_OF_COMMAND_LINE_SLOTS,
};
using CommandLineSlots = std::array<std::string, NUMBER_OF_COMMAND_LINE_SLOTS>;

// Longest joined command line, and longest name with its extension.
inline constexpr std::size_t COMMAND_LINE_LENGTH = 1299;
inline constexpr std::size_t COMMAND_LINE_NAME_LENGTH = 259;

// Takes the next name from the front of `line`. A dot is the extension dot when only letters and
// digits stand between it and the next white space or the end of the line. Result 1: `name` holds
// everything before the extension dot, and the name and the dot are removed from `line`, which
// then begins with the extension. Result 0: the text before the dot is empty or blank; `name` is
// empty and the first character of `line` is removed. Result -1: no extension dot is left; `name`
// holds the rest of the line and `line` is emptied.
int ExtractFilename(std::string& line, std::string& name);

// Takes the extension from the front of `line` and removes it and the white space behind it.
// Result 1: the line began with a letter or digit (the extension is their run); 0: it began with
// white space (the extension is empty, the white space removed); -1: the line is empty (or begins
// with any other character, which is then removed).
int ExtractExtensionname(std::string& line, std::string& extension);

// Files `name` + "." + `extension` into the slot of its kind (extensions compared case-blind and
// whole). Returns the slot, or -1 for an extension of no known kind (nothing filed).
int AttributeFile(const std::string& name, const std::string& extension, CommandLineSlots& slots);

// The names of the joined arguments (after the program name) filed into their slots. `dropped`
// receives what was skipped: names of unknown kind and a trailing word without an extension.
CommandLineSlots FileCommandLine(int argc, char** argv, std::vector<std::string>& dropped);

// Loads what the command line names in the fixed order (definition, action list, second working
// point, all settings, generation file, batch, recorder, script) and ends with the quiet
// set-problem call. A headless run names each dropped argument on standard error. Returns 0, or 1
// when a named file could not be loaded or the script had a failed line.
int ProcessCommandLine(int argc, char** argv);
