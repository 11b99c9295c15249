// The action command: a script line "action <key> <value>" sets the working points, the
// illumination and the four measurement sweeps on the action panel and on the second
// working-point panel, as if the user had edited those controls.
#pragma once

#include <string>
#include <vector>

#include "control/workpoint_panel.h"

struct ScriptState;

// Runs one action line: `key` is the line's argument, `value` the rest, `line` the whole line
// (quoted in messages). Returns 0, or -1 after a reported error; a failed key changes nothing.
int ProcessActionCommand(const std::string& key, const std::string& value, ScriptState* script,
                         const std::string& line);

// The generation and spectrum model keys: "[initialwp.]generationmodel.<model>[.<parameter>]",
// "[initialwp.]spectrummodel.<model>[.<parameter>]", "[initialwp.]generationmodel.nx" and
// "[initialwp.]spectrummodel.nwavelengths". The key switches its panel to the model, as a user
// would, and writes a named parameter or the point count into the shared model table. The value
// has been found to be a number not below 0 where the key takes one. Returns 0, or -1 after a
// reported error.
int ProcessActionModelKey(const std::string& key, const std::string& value, ScriptState* script,
                          const std::string& line);

// One key of the action command as its tables spell it, dot-separated, and whether the key reads
// a number from the value.
struct ActionKeyWord {
    std::string key;
    bool number;
};

// Every key the action command accepts, from its own tables: the keys of the working points, the
// illumination and the sweeps, and the model keys with each of their parameters (with and without
// "initialwp."). The script editor's language description lists them all.
std::vector<ActionKeyWord> ActionKeyWords();

// The model keys alone: "[initialwp.]generationmodel.<model>[.<parameter>]" and the same for
// "spectrummodel."; the point counts are in the action command's own table.
std::vector<ActionKeyWord> ActionModelKeyWords();

// The side of illumination: a word beginning with "fromleft" (0) or "fromright" (1) is stored in
// `wp`, shown on the action panel and handed to the side callback. Returns 0, or -1 after a
// reported error for any other word. The value is not used.
int ProcessSetIlluminationCommand(const std::string& word, const std::string& value, ScriptState* script,
                                  const std::string& line);
