// The action command's generation and spectrum model keys.
#include <cctype>
#include <string>
#include <vector>

#include "model/error_log.h"
#include "model/ids_actiepanel.h"
#include "model/ids_secondwppanel.h"
#include "model/model_table.h"
#include "model/models.h"
#include "model/panels.h"
#include "optics/illumination_panel.h"
#include "script/action_command.h"
#include "script/script_text.h"
#include "script/script_values.h"
#include "ui/ui.h"

namespace {

constexpr const char* ERROR_TITLE = "Error whilst processing action command in script";
constexpr int COMMIT = ui::EVENT_COMMIT;
// The kind numbers that select table entries when a point count is written: a count for a
// generation or spectrum curve goes to the entries of ActualModelParameters whose `kind` equals
// it.
constexpr int GENERATION_KIND = 1;
constexpr int SPECTRUM_KIND = 0;
// The most points of a model curve (the model panel's own limit).
constexpr int MAX_MODEL_POINTS = 2500;

// A model with its key word, its number and its parameter words in the order they are searched.
struct ModelKey {
    const char* word;
    int number;
    // The order fixes where a value lands: the word at position k is parameter k + 1 and is stored
    // in values[k] of the model's table entry. Putting a word elsewhere in the list would redirect
    // existing scripts to another parameter.
    std::vector<const char*> parameters;
};

// The list is searched from the top and the first word that the key begins with wins. No word here
// is the beginning of another; a new one that extends an existing word would have to stand before
// it.
const std::vector<ModelKey>& GenerationModels() {
    static const std::vector<ModelKey> models = {
        {"constantG", 21, {"generation"}},
        {"exponentialfromL", 22, {"generation", "decaylength"}},
        {"exponentialfromR", 23, {"generation", "decaylength"}},
        {"rectangular", 24, {"generation", "central_position", "full_width"}},
        {"gaussian", 25, {"generation", "central_position", "standard_deviation"}},
        {"rect_exponentialtails", 26, {"generation", "central_position", "rectangle_full_width", "decaylength"}},
        {"rect_gaussiantails", 27, {"generation", "central_position", "rectangle_full_width", "standard_deviation"}},
    };
    return models;
}

const std::vector<ModelKey>& SpectrumModels() {
    static const std::vector<ModelKey> models = {
        {"monochromatic_constant_flux", 44, {"total_flux", "central_wavelength", "full_bandwidth"}},
        {"monochromatic_constant_power", 45, {"total_power", "central_wavelength", "full_bandwidth"}},
        {"white_constant_flux", 41, {"total_flux", "short_wavelength", "long_wavelength"}},
        {"white_constant_power", 42, {"total_power", "short_wavelength", "long_wavelength"}},
        {"blackbody", 43, {"total_power", "temperature", "short_wavelength", "long_wavelength"}},
    };
    return models;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The parameter (1 to 4) that the key names, searched as "<model word>.<parameter word>" anywhere
// after the key's first character; 0 when it names none.
int ParameterInKey(const std::string& key, const ModelKey& model) {
    // Without this test an empty key would make substr(1) throw.
    if (key.size() < 2) return 0;
    const std::string rest = Lower(key.substr(1));
    for (std::size_t k = 0; k < model.parameters.size(); ++k) {
        // The model word is part of the search text, so
        // "initialwp.generationmodel.gaussian.central_position" matches
        // "gaussian.central_position" at k = 1 and gives 2. An unknown parameter word gives 0, and
        // the key then acts as a plain model key whose value is not read.
        const std::string name = Lower(std::string(model.word) + "." + model.parameters[k]);
        if (rest.find(name) != std::string::npos) return static_cast<int>(k) + 1;
    }
    return 0;
}

// The controls of the panel a key acts on.
struct ModelControls {
    int panel;
    int modeSwitch;        // illumination (0) or generation profile (1)
    int generationSource;  // generation from a file (1) or a model (0)
    int spectrumSource;    // spectrum from a file (1) or a model (0)
    int generationModel;   // the generation model selector
    int spectrumModel;     // the spectrum model selector
};

// The braces fill ModelControls by position, so both lists must keep the field order of the
// struct.
ModelControls ControlsOf(bool second) {
    if (second)
        return {secondwppanelhandle,           SECONDWPPANEL_GENERATION_MODE,  SECONDWPPANEL_GENERATION_SOURCE,
                SECONDWPPANEL_SPECTRUM_SOURCE, SECONDWPPANEL_GENERATION_MODEL, SECONDWPPANEL_SPECTRUM_MODEL};
    return {actiepanelhandle,           ACTIEPANEL_GENERATION_MODE,  ACTIEPANEL_GENERATION_SOURCE,
            ACTIEPANEL_SPECTRUM_SOURCE, ACTIEPANEL_GENERATION_MODEL, ACTIEPANEL_SPECTRUM_MODEL};
}

// The panel to the generation profile by a model; `selectFirst` puts the model in the selector
// before the callbacks run.
void ToGenerationModel(const ModelControls& c, int number, bool selectFirst) {
    ui::SetCtrlVal(c.panel, c.modeSwitch, 1);
    ui::SetCtrlVal(c.panel, c.generationSource, 0);
    if (selectFirst && number > 0) ui::SetCtrlVal(c.panel, c.generationModel, number);
    // The callbacks are called by hand, after the switches are set, so that whatever they read
    // from these controls is already the new state.
    SpecifyIlluminationOrGeneration(c.panel, c.modeSwitch, COMMIT, nullptr, 0, 0);
    SetGxMode(c.panel, c.generationSource, COMMIT, nullptr, 0, 0);
    // Here the model goes in after both callbacks, so neither of them runs on the new selection. A
    // number of 0 leaves the selector as it is, which the point count keys use.
    if (!selectFirst && number > 0) ui::SetCtrlVal(c.panel, c.generationModel, number);
}

void ToSpectrumModel(const ModelControls& c, int number) {
    ui::SetCtrlVal(c.panel, c.modeSwitch, 0);
    ui::SetCtrlVal(c.panel, c.spectrumSource, 0);
    SpecifyIlluminationOrGeneration(c.panel, c.modeSwitch, COMMIT, nullptr, 0, 0);
    SetSpectrumMode(c.panel, c.spectrumSource, COMMIT, nullptr, 0, 0);
    if (number > 0) ui::SetCtrlVal(c.panel, c.spectrumModel, number);
}

int Refuse(const std::string& line) {
    VELDOErrorMessage(ERROR_TITLE, "Script command: " + line + "\nValue not recognised as a positive number");
    return -1;
}

// The value of a key that takes one: a number not below 0.
bool ReadValue(const std::string& value, ScriptState* script, const std::string& line, double& number) {
    bool ok = false;
    number = ScriptValueToNumerical(value, script, line, &ok);
    // A NaN fails the comparison too and is refused like a negative number.
    return ok && number >= 0.0;
}

}  // namespace

// Each model key is followed by its parameter keys. The generation models give 7 + 19 = 26 keys
// and the spectrum models 5 + 16 = 21, so with and without "initialwp." the list has 94.
std::vector<ActionKeyWord> ActionModelKeyWords() {
    std::vector<ActionKeyWord> words;
    for (const char* wp : {"", "initialwp."}) {
        for (const bool generation : {true, false}) {
            const std::string prefix = std::string(wp) + (generation ? "generationmodel." : "spectrummodel.");
            for (const ModelKey& m : generation ? GenerationModels() : SpectrumModels()) {
                words.push_back({prefix + m.word, false});
                for (const char* parameter : m.parameters) words.push_back({prefix + m.word + "." + parameter, true});
            }
        }
    }
    return words;
}

// The key is resolved and its value read before a control is touched, because switching the panel
// cannot be undone here; new checks belong before the ToGenerationModel and ToSpectrumModel calls.
int ProcessActionModelKey(const std::string& key, const std::string& value, ScriptState* script,
                          const std::string& line) {
    const bool second = BeginsWithKeyword(key, "initialwp.");
    const std::string rest = second ? key.substr(std::char_traits<char>::length("initialwp.")) : key;
    const ModelControls c = ControlsOf(second);

    // The point count keys are tested before the model search, since "nx" and "nwavelengths" are
    // not model words and would be reported there as not recognised.
    const bool points = BeginsWithKeyword(rest, "generationmodel.nx");
    if (points || BeginsWithKeyword(rest, "spectrummodel.nwavelengths")) {
        double number = 0.0;
        int count = 0;
        if (!ReadValue(value, script, line, number) || !TruncateToInt(number, count)) return Refuse(line);
        // The limit applies to the whole number: 2500 is accepted and 2501 refused, still before
        // the panel changes.
        if (count > MAX_MODEL_POINTS) {
            VELDOErrorMessage(ERROR_TITLE, "Script command: " + line + "\n" + key + " = " + value +
                                               " is more than the " + std::to_string(MAX_MODEL_POINTS) +
                                               " points a model curve holds; nothing is changed");
            return -1;
        }
        if (points)
            ToGenerationModel(c, 0, false);
        else
            ToSpectrumModel(c, 0);
        const int kind = points ? GENERATION_KIND : SPECTRUM_KIND;
        // The count goes to every model of the kind, not just the one in the selector, so a later
        // change of model keeps it.
        for (ModelParameters& m : ActualModelParameters)
            if (m.kind == kind) m.npoints = count;
        return 0;
    }

    // A key that does not start with "generationmodel." is searched as a spectrum key; if it is
    // not one of those either, no model matches and it is reported below.
    const bool generation = BeginsWithKeyword(rest, "generationmodel.");
    const std::string prefix = generation ? "generationmodel." : "spectrummodel.";
    const std::vector<ModelKey>& models = generation ? GenerationModels() : SpectrumModels();
    const ModelKey* model = nullptr;
    for (const ModelKey& m : models) {
        if (BeginsWithKeyword(rest, prefix + m.word)) {
            model = &m;
            break;
        }
    }
    if (model == nullptr) {
        VELDOErrorMessage(ERROR_TITLE, "Script command: action " + key + " " + value + "\nCommand not recognised");
        return -1;
    }
    const int parameter = ParameterInKey(key, *model);
    double number = 0.0;
    if (parameter > 0 && !ReadValue(value, script, line, number)) return Refuse(line);

    // Only model 21, constantG, is put in the selector before the callbacks run; the others follow
    // after them.
    if (generation)
        ToGenerationModel(c, model->number, model->number == 21);
    else
        ToSpectrumModel(c, model->number);
    if (parameter > 0) {
        // Model numbers such as 21 or 44 are not table positions, so the number is translated and
        // the result checked before it is used as an index.
        const int index = ModelNumberToActualParametersIndex(model->number);
        if (index >= 0 && index < NUMBER_OF_MODELS)
            ActualModelParameters[index].values[static_cast<std::size_t>(parameter - 1)] = number;
    }
    return 0;
}
