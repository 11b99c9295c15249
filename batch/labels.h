// The texts that name a batch parameter: four label parts and a short axis label, and the one-line
// label (with the value or file name of the current step) that each batch step keeps. Texts are
// Windows-1252 bytes; every part and every label is at most BATCH_TEXT_LENGTH bytes.
#pragma once

#include <string>

struct BatchParameter;
struct CellDefinition;

// Fills the object, parameter, sub-parameter and sub-sub-parameter parts and the short label of
// the row's codes, with the names of layers, interfaces and defects of `cell`. Parts that no rule
// sets are empty.
void MakeSeperateBatchParasStrings(std::string& object, std::string& parameter, std::string& subparameter,
                                   std::string& subsubparameter, const BatchParameter& bp, const CellDefinition& cell,
                                   std::string& shortlabel);

// The one-line label of the row: the parts joined, each but the object after ">>". With
// `withValue` not 0 a colon and a tab follow, then the file name of the current step for a row
// over file names, else `value` as "%10.3e".
void MakeBatchParasString(std::string& out, const BatchParameter& bp, double value, const CellDefinition& cell,
                          int withValue);
