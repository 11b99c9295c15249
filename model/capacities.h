// Fixed capacities shared by the records of a cell, the editor, the batch keywords,
// the scripts and the stored files.
#pragma once

constexpr int MAX_NUM_LAYERS = 7;                // layers of a cell
constexpr int MAX_NUM_INTERFACES = 6;            // interfaces of a cell (one fewer than layers)
constexpr int MAX_NUM_DEFECTS = 7;               // bulk defects of a layer
constexpr int MAX_NUM_LEVELS = 4;                // levels of one bulk defect
constexpr int MAX_NUM_IFDEFECTS = 3;             // defects of one interface
constexpr int MAX_NUM_METATRANSITIONS = 2;       // metastable transitions of a layer
constexpr int MAX_NUM_MESHPOINTS = 1000;         // nodes of a mesh
constexpr int MAX_NUM_WAVELENGTHS = 1000;        // wavelengths of a calculation grid
constexpr int MAX_NUM_CALCULATION_STEPS = 2001;  // points of one sweep
constexpr int MAX_NUM_BATCHPARAMETERS = 9;       // rows of a batch
constexpr int MAX_NUM_RECORDERPARAMETERS = 150;  // rows of the recorder
constexpr int MAX_NUM_MEASUREDPOINTS = 501;      // points of one measured curve

constexpr int NDEFLEVTYPE = 7;    // level kinds of a bulk defect level
constexpr int MINCHARGETYPE = 0;  // first charge type
constexpr int NCHARGETYPE = 7;    // charge types, MINCHARGETYPE .. NCHARGETYPE - 1

constexpr int NUMBER_OF_MODELS = 18;               // entries of the analytical model table
constexpr int NUMBER_OF_ABSORPTION_SUBMODELS = 6;  // submodels of one absorption model
constexpr int MAX_MODEL_PARAMETERS = 5;            // parameters of one analytical model

// Lengths of the texts held in the records (characters, without the terminator).
constexpr int MAX_FILENAME_LENGTH = 259;     // file names and paths
constexpr int MAX_LAYERNAME_LENGTH = 67;     // layer and interface names
constexpr int MAX_MATERIALNAME_LENGTH = 64;  // material names
constexpr int MAX_MODELNAME_LENGTH = 64;     // model and model-parameter names
