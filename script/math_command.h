// The script command "math": arithmetic, functions and statistics of the script vectors and
// scalars, interpolation, deviation, integrals and derivatives, extraction, index steps, grids,
// series and parallel I-V curves and the characteristics of an illuminated I-V curve.
#pragma once

#include <string>

struct ScriptState;

// Runs one math line: `argument` is the operation word, `value` the operand text (slot letters,
// then up to three numbers), `line` the script line for the value reader's messages. A failure is
// reported under "Error whilst processing math command in script:" and gives -1; the operands are
// then as they were, except where a division stored its not-a-number results or a logarithmic
// fill by count already took its new length.
int ProcessMathCommand(const std::string& argument, const std::string& value, ScriptState* state,
                       const std::string& line);

// The first four words of `text`, separated by white space; missing words are empty. `count` is
// not used.
void SplitInWords(int count, const std::string& text, std::string& word1, std::string& word2, std::string& word3,
                  std::string& word4);
