// The batch set-up: up to nine batch parameters, each varied over a range, a value list or a
// file-name list, and the optional variation over a list of definition files.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/capacities.h"

// Longest text of a list entry, a label or a list-file name (characters, without terminator).
inline constexpr int BATCH_TEXT_LENGTH = 255;

// One batch row: the quantity it varies (four codes) and its values.
struct BatchParameter {
    int simultaneous = 0;                        // 1: no loop of its own, takes the step index of the row before it
    double startvalue = 0.0;                     // first value of the range
    double stopvalue = 1.0;                      // last value of the range
    double actualvalue = 1.0;                    // value set into the problem at the current step
    int logarithmic = 0;                         // 1: the range is spaced logarithmically
    int numberofsteps = 2;                       // values of the row: points of the range or list entries
    int actualindex = 1;                         // index (from 0) of the value of the current step
    int BP1 = 0;                                 // level-1 code: the object varied
    int BP2 = 0;                                 // level-2 code: its parameter
    int BP3 = 0;                                 // level-3 code: the sub-parameter
    int BP4 = 0;                                 // level-4 code: the sub-sub-parameter
    int fromlist = 0;                            // 1: the values come from valuelist or valuelistChartype
    int listsaved = 0;                           // 1: the list is stored in the list file filepath / filename
    std::string filepath;                        // full path of the list file, at most MAX_FILENAME_LENGTH characters
    std::string filename;                        // its file name, at most BATCH_TEXT_LENGTH characters
    int nvalues = 0;                             // list entries, whichever the kind
    int nfilenames = 0;                          // entries of valuelistChartype
    int nparameters = 0;                         // entries of valuelist
    int filekind = -1;                           // file kind of the names in valuelistChartype; -1 no file-name list
    std::vector<double> valuelist;               // numeric list; empty when none
    std::vector<std::string> valuelistChartype;  // file-name list; empty when none
    int filenamevalues = 0;                      // 1: the values are the file names; a step's number is its index
};

struct BatchSetup {
    int nbp = 0;                               // rows of bp in use, 0 to MAX_NUM_BATCHPARAMETERS
    int stepnumber = 0;                        // calculations done so far in the current run
    int totalsteps = 0;                        // calculations of the current run
    int deffileindex = -1;                     // index in deffilenamelist of the file being calculated; -1 none
    int ndeffiles = 0;                         // names in deffilenamelist
    int deflistsaved = 0;                      // 1: the definition-file list is stored in a list file
    std::string deflistpath;                   // full path of that list file
    std::string deflistname;                   // its file name without directory
    std::vector<std::string> deffilenamelist;  // definition-file names of a definition-file batch
    std::array<std::string, MAX_NUM_BATCHPARAMETERS> bpstring;  // each row's label with its value
    std::string steptext;                                       // status text of the current step
    std::array<BatchParameter, MAX_NUM_BATCHPARAMETERS> bp;
};

extern BatchSetup theBatch;

// No rows, no definition files, no file being calculated; every row at its defaults.
void InitialiseBatch(BatchSetup* batch);
// Every field of the row at its default; the lists become empty.
void InitialiseBatchParameters(BatchParameter* row);
// Copies every field of `src` into `dst`. The lists are copied too, so that each row owns its own
// lists: re-initialising or overwriting one of the two rows leaves the other's lists intact.
void copyBatchParameters(BatchParameter* dst, const BatchParameter* src);
