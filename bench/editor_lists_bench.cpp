// Times one refill of the script editor's six suggestion lists (the tables searched and the items
// written into the panel's list controls) for typical lines, with the shipped language
// description and with a description of 780 rows.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/panel_loading.h"
#include "model/directories.h"
#include "model/panels.h"
#include "script/editor_panel.h"
#include "script/editor_tables.h"
#include "script/script_files.h"
#include "ui/files.h"
#include "ui/ui.h"

namespace {

// Fifty lines as a user types them: partial commands, partial and complete arguments, values.
const std::vector<std::string> LINES = {
    "",
    "l",
    "lo",
    "load",
    "load ",
    "load def",
    "load definition",
    "load definition example.def",
    "s",
    "se",
    "set ",
    "set l",
    "set lay",
    "set layer",
    "set layer1",
    "set layer1.",
    "set layer1.th",
    "set layer1.thickness",
    "set layer1.thickness 2e-6",
    "set layer2.defect",
    "set layer2.defect1.",
    "set layer2.defect1.Ntotal 1e14",
    "set contactleft.",
    "set contactright.workfunction 4.5",
    "set interface1.IFdefect1.Ntotal 1e10",
    "set scriptvariable.",
    "set scriptvariable.mode 3",
    "set errorhandling.toscreen",
    "g",
    "get ",
    "get eta",
    "get iv xy",
    "get layer1.thickness xscalar",
    "a",
    "action ",
    "action workingpoint.",
    "action workingpoint.temperature 300",
    "action iv.points 41",
    "m",
    "math ",
    "math add",
    "math add xyz",
    "math interpolate xyzuvw 2",
    "plot x",
    "plot xvector[",
    "plot xvector[12",
    "calculate singleshot",
    "loop start",
    "! a comment line",
    "save scriptvector.xy sample.txt",
};

// Gives a mean, not a median: one clock reading spans all passes, so a slow outlier raises the
// result. Each pass runs through every line in order, so short and long lines weigh equally.
// `repeats` must be at least 1, as it is a factor of the divisor.
double MicrosecondsPerRefill(int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
        for (const std::string& line : LINES) PopulateScriptEditLists(line);
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    // With 20 repeats and the 50 lines above, the elapsed time is divided by 1000 refills. The
    // cast makes the product a double.
    return us / (repeats * static_cast<double>(LINES.size()));
}

}  // namespace

int main() {
    ui::ResetModel();
    ui::SetProjectDirForTests(VELDO_BENCH_DATA_DIR);
    SetVELDODirectories(VELDO_BENCH_DATA_DIR);
    InitialisePanels();
    const std::string shipped = std::string(VELDO_BENCH_DATA_DIR) + "/" + SCRIPT_DESCRIPTION_FILE;
    // The refills search the tables read here, so this has to succeed before anything is timed;
    // otherwise the run ends with exit code 1.
    if (!ReadScriptDescription(shipped)) {
        std::printf("%s cannot be read\n", shipped.c_str());
        return 1;
    }
    std::printf("shipped description (%d rows):  %8.1f us a refill\n", NO_SCRIPT_COMMANDS_ARGUMENTS,
                MicrosecondsPerRefill(20));

    // 780 rows: the shipped rows repeated, then rows of set with further layer words.
    std::ifstream in(shipped);
    std::vector<std::string> rows;
    // Keeps just the rows with a semicolon that are not comments, so headings and index formats
    // without one drop out. The test for an empty line comes first because `line[0]` is looked at
    // next.
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '!' && line.find(';') != std::string::npos) rows.push_back(line);
    const std::filesystem::path big = std::filesystem::temp_directory_path() / "veldo_editor_bench_780.txt";
    {
        // The enclosing block closes the stream, so the whole text is on disk before it is read
        // back.
        std::ofstream out(big);
        out << "VELDO Command-Argument combinations\n";
        // The number in the word keeps the added rows distinct: with 300 shipped rows, they run
        // from word300 to word779. Shipped rows beyond 780 would be left out.
        for (int i = 0; i < 780; ++i) {
            if (i < static_cast<int>(rows.size()))
                out << rows[i] << "\n";
            else
                out << "set;layer;word" << i << ";;;VALUE_TYPE_NUMBER\n";
        }
        // The index formats form a section of their own after the rows, written out here because
        // the filter above drops lines like these.
        out << "VELDO Index Formats\n0 [index]\n0 [number]\n";
    }
    ReadScriptDescription(big.string());
    std::printf("780-row description (%d rows): %8.1f us a refill\n", NO_SCRIPT_COMMANDS_ARGUMENTS,
                MicrosecondsPerRefill(5));
    std::filesystem::remove(big);
    return 0;
}
