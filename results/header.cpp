// The common header of the result files.
#include "results/header.h"

#include <algorithm>
#include <cmath>

#include "datafiles/paths.h"
#include "model/cell.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/line_writer.h"
#include "model/simulation_record.h"
#include "model/workpoint.h"
#include "results/batch_info.h"
#include "ui/files.h"
#include "ui/format.h"
#include "ui/ui.h"

namespace {

// Indexed directly by OutputHeaderType, so the order must follow that enum: HEADER_IV = 3 picks
// "Simulation of I-V curves". A new type needs its line at the same position, and the range test
// in WriteOutputHeaderWith must be extended with it.
const char* const kTypeLines[] = {
    "Simulation of energy band diagrammes",
    "Simulation of generation - recombination profiles",
    "Simulation of ac-band diagrammes at the dc-working point",
    "Simulation of I-V curves",
    "Simulation of C-V curves",
    "Simulation of C-f curves",
    "Simulation of QE curves",
    "Simulation of Occupation probability of deep defects",
    "Simulation of general properties in a batch",
    "Simulation of interface properties in a batch",
    "Simulation of Admittance Spectroscopy",
    "Grading data during simulation",
    "Curve fitting results",
};

// "dd-mm-yyyy at hh:mm:ss" of the definition file (two-digit day, month, hours, minutes,
// seconds); a part that cannot be read is "unknown".
std::string DefinitionFileStamp(const std::string& name) {
    std::string path = name;
    // A new problem has no file to look for, so its name is used as it stands and no path search
    // is made.
    if (!IsNewProblem(name)) CheckVELDOPaths(&path, nullptr, name, FILEKIND_DEFINITION);
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    // The routine fills month first, but the text shows day first: 5 March 2021 becomes
    // "05-03-2021". A negative result affects the date alone; the time is read separately.
    const std::string date = GetVELDOFileDate(path, &month, &day, &year) < 0
                                 ? std::string("unknown")
                                 : ui::Format("%i[w2p0]-%i[w2p0]-%i[w4p0]", day, month, year);
    const std::string time = GetVELDOFileTime(path, &hours, &minutes, &seconds) < 0
                                 ? std::string("unknown")
                                 : ui::Format("%i[w2p0]:%i[w2p0]:%i[w2p0]", hours, minutes, seconds);
    return date + " at " + time;
}

// "d-m-yyyy at h:mm:ss" of a data file (minutes and seconds with two digits).
std::string DataFileStamp(const std::string& path) {
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    // The path is used as given, without the search made for definition files. Day, month and hour
    // are not padded: 5 March 2021, 9:07:02 gives "5-3-2021 at 9:07:02".
    const std::string date =
        ui::GetFileDate(path, month, day, year) < 0 ? std::string("unknown") : ui::Format("%i-%i-%i", day, month, year);
    const std::string time = ui::GetFileTime(path, hours, minutes, seconds) < 0
                                 ? std::string("unknown")
                                 : ui::Format("%i:%i[w2p0]:%i[w2p0]", hours, minutes, seconds);
    return date + " at " + time;
}

void Line(int file, const std::string& text) { WriteLine_RTE_dependent(file, text); }

void ModelLines(int file, const ModelParameters& model) {
    // The count is bounded by the size of the name and value arrays; zero or less writes no
    // parameter lines. The numbers shown start at 1.
    const int n = std::clamp(model.nparameters, 0, MAX_MODEL_PARAMETERS);
    for (int k = 0; k < n; ++k) {
        const auto i = static_cast<std::size_t>(k);
        Line(file, ui::Format("parameter %i:\t%s\t%f[w16p8e2]", k + 1, model.parametername[i], model.values[i]));
    }
}

// Where the light or the generation comes from: a data file with its date, or a model with its
// parameters.
struct SourceTexts {
    const char* fromFile;    // heading of a data file
    const char* fileLabel;   // label line of the data file
    const char* fromModel;   // heading of a model
    const char* modelLabel;  // label of the model name
};

void SourceLines(int file, const SourceTexts& t, bool fromFile, const std::string& path, const ModelParameters& model) {
    if (fromFile) {
        Line(file, t.fromFile);
        Line(file, std::string(t.fileLabel) + "\t");
        // The date is read from disk while the header is being written, so a data file saved again
        // after the calculation shows its newer date.
        Line(file, path + "  last saved: \t" + DataFileStamp(path));
    } else {
        Line(file, t.fromModel);
        Line(file, std::string(t.modelLabel) + "\t" + model.modelname);
        ModelLines(file, model);
    }
}

void IlluminationLines(int file, const WorkPoint& p) {
    // Dark ends the block here, so no light source, filter or power appears in the header of a
    // dark run.
    if (p.dark == 1) {
        Line(file, "Calculation in dark");
        return;
    }
    Line(file, "Calculation under illumination");
    // 1 means that G(x) is given directly and 0 that it is calculated from a spectrum. Any other
    // value leaves only the line "Calculation under illumination".
    if (p.generationspecified == 1) {
        SourceLines(file,
                    {"Optical generation data G(x) read from file:", "Input file with G(x) data :",
                     "Optical generation data G(x) calculated from model:", "G(x) model:"},
                    p.generationfromfile == 1, p.generationfile, p.generationmodel);
        // Attenuation is a percentage here, hence the division by 100 below: 20 mA/cm2 at 50 %
        // leaves 10 mA/cm2. The doubled %% prints one percent sign.
        Line(file, ui::Format("Transmission of attenuation filter:\t%f[w12p4e2]\t%%", p.attenuation));
        Line(file, ui::Format("Ideal light current from optical generation\t%f[w10p4]\tmA/cm2", p.idealcurrent));
        Line(file, ui::Format("Ideal light current after attenuation\t%f[w10p4]\tmA/cm2",
                              p.idealcurrent * p.attenuation / 100.0));
    } else if (p.generationspecified == 0) {
        Line(file, "Optical generation from internal VELDO calculation");
        Line(file, p.illuminatedfrom == 0 ? "Illumination from the left" : "Illumination from the right");
        SourceLines(file,
                    {"Illumination spectrum read from file",
                     "spectrum file :", "Illumination spectrum calculated from model:", "spectrum model:"},
                    p.spectrumfromfile == 1, p.spectrumfile, p.spectrummodel);
        if (p.spectrumcutoff == 1) {
            Line(file, "Spectrum cut-off applied\t");
            Line(file, ui::Format("short wavelength cut-off\t%f[w8p2]\tnm", p.shortlambda));
            Line(file, ui::Format("long  wavelength cut-off\t%f[w8p2]\tnm", p.longlambda));
        }
        Line(file, ui::Format("Neutral density filter: ND\t%f[w8p4]", p.ND));
        // ND is a base-10 exponent and the result is a fraction, not a percentage as for G(x): ND
        // = 0 gives 1 and ND = 2 gives 0.01.
        Line(file, ui::Format("Transmission of ND filter:\t%f[w12p4e2]", std::pow(10.0, -p.ND)));
        // The factor 0.1 turns W/m2 into mW/cm2, so 1000 W/m2 is shown as 100 mW/cm2. The other
        // powers below are converted the same way.
        Line(file, ui::Format("Power from spectrum:\t%f[w10p4]\tmW/cm2", 0.1 * p.P_spectrum));
        if (p.spectrumcutoff == 1)
            Line(file, ui::Format("Power after cut-off filters\t%f[w10p4]\tmW/cm2", 0.1 * p.P_aftercutoff));
        Line(file, ui::Format("Incident power on solar cell structure\t%f[w10p4]\tmW/cm2", 0.1 * p.P_incident));
    }
}

// Two independent choices: Vappliedto names the contact, and referencesystem the direction in
// which current counts as positive. The latter also fixes the sign of the power. With current
// positive when entering, V = 0.5 V and I = -30 mA/cm2 mean 15 mW/cm2 generated.
void ConventionLines(int file, const WorkPoint& p) {
    const bool right = p.Vappliedto == 1;
    Line(file,
         right ? "Voltage reference convention: voltage referred to left contact, voltage V applied to right contact"
               : "Voltage reference convention: voltage referred to right contact, voltage V applied to left contact");
    if (p.referencesystem == 1) {
        Line(file, right ? "Current reference convention: current positive when entering the right contact"
                         : "Current reference convention: current positive when entering the left contact");
        Line(file, "Power generated by the cell: = -V*I; power consumed by the cell = +V*I");
    } else {
        Line(file, right ? "Current reference convention: current positive when leaving the right contact"
                         : "Current reference convention: current positive when leaving the left contact");
        Line(file, "Power generated by the cell: = +V*I; power consumed by the cell = -V*I");
    }
}

}  // namespace

void WriteOutputHeaderWith(int file, const SimulationRecord* record, int headerType, short writeBatchInfo,
                           short useWorkpoint, double escapeFrequency) {
    // Only a header for a recorded run needs the record; with useWorkpoint set, null is accepted.
    // This test must stay ahead of the copy below, which dereferences record.
    if (useWorkpoint == 0 && record == nullptr) {
        VELDOErrorMessage("Output header not written", "No simulation list was found!");
        return;
    }
    // A recorded run is described by the working point stored with it, so later changes to wp do
    // not show in its header.
    const WorkPoint p = useWorkpoint == 0 ? record->workpoint : wp;

    Line(file, VERSION);
    // The range test guards the array index; a type outside it simply gets no type line.
    if (headerType >= HEADER_ENERGYBANDS && headerType <= HEADER_CURVEFIT) Line(file, kTypeLines[headerType]);
    if (headerType == HEADER_ADMITTANCE)
        Line(file, ui::Format("Attempt to escape frequency (Hz):\t %f[w16p8e2]", escapeFrequency));
    if (useWorkpoint == 0) {
        const SimulationRecord& r = *record;
        // The order decides when several apply: a recording comes before a batch, and a batch
        // before a fit, so a batch that also has fit parameters is labelled as a batch. The fit
        // step is shown one higher than stored, so step 0 reads as 1.
        if (r.recording != 0)
            Line(file, "Results of a batch recording");
        else if (r.numberofbatchparameters > 0 || r.deffilebatch == 1)
            Line(file, ui::Format("Batch simulation #\t%i\tstep\t%i\tof\t%i", r.simulationnumber, r.batchstepnumber,
                                  r.batchtotalnumberofsteps));
        else if (r.numberoffitparameters > 0)
            Line(file, ui::Format("Curve fitting simulation #\t%i\tstep\t%i\tof\t%i", r.simulationnumber,
                                  r.fitstepnumber + 1, r.fittotalnumberofsteps));
        else
            Line(file, ui::Format("Single shot simulation #\t%i", r.simulationnumber));
        Line(file, "Calculation started : \t" + r.starttime);
    } else {
        Line(file, "Workpoint calculation: \t" + LastWorkPointSimulationDate);
    }
    Line(file, "");
    Line(file, "problem definition file :\t" + p.deffilename);
    Line(file, "last saved: \t" + DefinitionFileStamp(p.deffilename));
    Line(file, "");
    IlluminationLines(file, p);
    Line(file, "");
    Line(file, "Working point conditions");
    Line(file, ui::Format("Temperature\t%f[w8p2]\tK", p.T));
    // The sign factor comes from the live cell, not from the record, so the printed sign follows
    // zonnecel at the time of writing.
    Line(file, ui::Format("Workpoint bias voltage\t%f[w10p4]\tVolt", p.V * zonnecel.signV));
    Line(file, ui::Format("Frequency\t%f[w12p4e2]\tHz", p.f));
    Line(file, "");
    // The conventions are written only where the reference may be changed. Otherwise the blank
    // lines before and after them follow each other directly.
    if (p.allowreferencechange == 1) ConventionLines(file, p);
    Line(file, "");
    // With useWorkpoint set the record may be null, so the batch block is left out even when it
    // was asked for.
    if (writeBatchInfo != 0 && useWorkpoint == 0) WriteBatchInfo(file, record);
}

// This header goes through ui::FmtFile instead of Line, so each format string carries its own
// newline.
void WriteHeaderDiagnosticsScriptEditor(int file) {
    const ui::DateTime t = ui::Now();
    ui::FmtFile(file, "Script Editor diagnostics in this VELDO session\n");
    ui::FmtFile(file, "VELDO version\t%s\n", VERSION);
    ui::FmtFile(file, "VELDO session started at\t%i[w2p0]-%i[w2p0]-%i[w4p0] at %i[w2p0]:%i[w2p0]:%i[w2p0]\n", t.day,
                t.month, t.year, t.hour, t.minute, t.second);
    ui::FmtFile(file, "Script editor commands and arguments read from the scriptdescription file:\n\n");
}

void WriteHeaderDiagnosticsIterations() {}
void WriteHeaderDiagnosticsMatrices() {}
void WriteHeaderDiagnosticsTimer() {}
