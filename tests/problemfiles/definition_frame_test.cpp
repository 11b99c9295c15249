// The frame of the definition file: header and remarks, the convergence section, the reader's walk
// with its refusals, and the whole-or-nothing save.
#include <functional>
#include <limits>
#include <regex>
#include <string>

#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "model/directories.h"
#include "model/ids_actiepanel.h"
#include "model/ids_cellpanel.h"
#include "model/ids_numericalpanel.h"
#include "model/remarks.h"
#include "tests/problemfiles/definition_fixture.h"

namespace {

using deftest::DefinitionFileTest;
using deftest::ReadBytes;
using deftest::WithConvergence;
using deftest::WriteBytes;

const std::string kDefaultSection =
    "convergence\n\n"
    "clamp_psi :  5.00e-01 units kT\n"
    "clamp_n :  5.00e-01 units kT\n"
    "clamp_p :  5.00e-01 units kT\n"
    "termination_psi :  1.00e-03 units kT\n"
    "termination_Fn :  1.00e-03 units kT\n"
    "termination_Fp :  1.00e-03 units kT\n"
    "termination_Meta_full :  1.00e-03 (rel.)\n"
    "maxmetaiter_full :   250\n"
    "clamp_meta :  1.00e-02 (rel.)\n"
    "usemetaclamping : 0\n"
    "maxiter :  1000\n"
    "defectdiscretisations :     7\n"
    "widthtail :  7.00e+00\n"
    "widthgauss :  6.00e+00\n"
    "TunnelMassChoice :     0\n"
    "Apply allowed tunnel paths to :     2 (0 != to all layers, interfaces and contacts; 1 != to none; 2 != to "
    "individual user selected)\n"
    "TunnelBtoB_allowed :     0\n"
    "Tunnelcontact_allowed :     0\n"
    "Tunneliface_allowed :     0\n"
    "Tunnelintraband_allowed :     0\n"
    "QE calculation mode:  1 (0: cst. # of photons, 1: cst. incident power)\n"
    "number of photons :  3.00e+22\n"
    "incident power :  1.00e+00\n"
    "recalculate mesh :  1 (0: fixed mesh, 1: adaptive mesh)\n"
    "maximum mesh changes per iteration step :  10\n"
    "maximum ratio between neighbouring points :  1.60e+00\n"
    "minimum ratio between neighbouring points :  1.05e+00\n"
    "generation limit :  1.00e+00 microA/cm2\n"
    "recombination limit :  1.00e-03 microA/cm2\n"
    "Mott-Schottky analysis epsilon of layer number : -1\n"
    "Mott-Schottky analysis epsilon of sheet side :  0\t(left side = -1; right side = +1)\n"
    "Mott-Schottky analysis number of points :  3\t(3 or 5 as of december 2008)\n"
    "Mott-Schottky analysis polynomial order middle :  2\t(1 or 2 as of december 2008)\n"
    "Mott-Schottky analysis polynomial order edges :  1\t(1 or 2 as of december 2008)\n"
    "Mott-Schottky analysis defect number :  0\n"
    "Mott-Schottky analysis level number :  0\n"
    "Mott-Schottky analysis eh type :  1\n"
    "Mott-Schottky analysis constant epsilon :   10.00000000\n"
    "Mott-Schottky analysis epsilon(x) mode for NW :  0\n"
    "Mott-Schottky analysis smooth epsilon for NW :  0\n"
    "Include charge in defects in the calculation of the flatband condition :  1\t(1=yes, 0=no)\n"
    "Allow change of Voltage or Current references :  1\t(1=yes, 0=no)\n"
    "\n\n";

const std::string kHeader =
    "> VELDO 3.3.07 ORBU-Rivak: Version veldo, dated 01-02-2018, 10:11:12 Problem definition file\n"
    "> last saved by VELDO: \t05-06-2018 at 09:07:03\n"
    "> \n";

TEST_F(DefinitionFileTest, SaveDefinitionFileWritesTheWholeSectionAtDefaults) {
    const std::string text = SaveText();
    ASSERT_EQ(text.substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(text.substr(kHeader.size(), kDefaultSection.size()), kDefaultSection);
    EXPECT_EQ(text.substr(kHeader.size() + kDefaultSection.size(), 14), "back contact\n\n");
}

TEST_F(DefinitionFileTest, SaveCallbackAfterStartUpGoesFromRemarksToBackContact) {
    ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_REMARKS, -1, "a remark");
    SaveThroughPanel(PathOf("start.def"));
    const std::string text = ReadBytes(dir_ / "start.def");
    const std::string start = kHeader + "> a remark\nback contact\n\n";
    EXPECT_EQ(text.substr(0, start.size()), start);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(wp.deffilename, PathOf("start.def"));
    EXPECT_EQ(parameterset1.deffilename, "start.def");
    EXPECT_EQ(deftest::Box(actiepanelhandle, ACTIEPANEL_PROBLEM_FILE), std::vector<std::string>{"start.def"});
}

struct RemarkCase {
    const char* name;
    std::vector<std::string> box;
    std::string written;
    const char* version = nullptr;  // the program's version text while the row is written, if other
};

TEST_F(DefinitionFileTest, RemarksSkipTheOldHeaderAndJoinEmptyLines) {
    const RemarkCase cases[] = {
        {"empty box", {}, ""},
        // The blank line after the old header is the header's own: written once, in kHeader.
        {"old header",
         {"VELDO 3.3.07 x Problem definition file", "last saved by VELDO: \t01-01-2001 at 01:01:01", "", "one"},
         "> one\n"},
        {"old header, two blank lines",
         {"VELDO 3.3.07 x Problem definition file", "last saved by VELDO: \t01-01-2001 at 01:01:01", "", "", "one"},
         "> \n> one\n"},
        {"run of empty lines", {"a", "", "", "", "b"}, "> a\n> \n> b\n"},
        {"empty first line", {"", "x"}, "> \n> x\n"},
        {"header text elsewhere",
         {"x", "y", "VELDO Problem definition file"},
         "> x\n> y\n> VELDO Problem definition file\n"},
        {"other case kept", {"veldo problem definition file"}, "> veldo problem definition file\n"},
        {"deleted first line", {"last saved by VELDO: 1"}, "> last saved by VELDO: 1\n"},
        {"byte 0xB5", {"\xB5m thick"}, "> \xB5m thick\n"},
        // The readers take 255 bytes of a line: a longer remark goes on the next lines.
        {"remark of a whole line", {std::string(253, 'a')}, "> " + std::string(253, 'a') + "\n"},
        {"longer remark",
         {std::string(253, 'a') + std::string(253, 'b') + "c"},
         "> " + std::string(253, 'a') + "\n> " + std::string(253, 'b') + "\n> c\n"},
        // The writer's own first line is its header whatever the version text: without one (no
        // "VELDO" in it) it was kept as a remark, and every save and load added it once more.
        {"own header of an empty version text",
         {" Problem definition file", "last saved by VELDO: \t01-01-2001 at 01:01:01", "", "one"},
         "> one\n",
         ""},
    };
    const std::string version = VERSION;
    for (const RemarkCase& c : cases) {
        ui::ResetTextBox(cellpanelhandle, CELLPANEL_REMARKS, "");
        for (const std::string& line : c.box) ui::InsertTextBoxLine(cellpanelhandle, CELLPANEL_REMARKS, -1, line);
        std::string header = kHeader;
        if (c.version != nullptr) {
            VERSION = c.version;
            header.replace(2, version.size(), c.version);
        }
        EXPECT_EQ(DefinitionHeaderText(), header + c.written) << c.name;
        VERSION = version;
    }
}

// One line of the convergence section and what it must give.
struct ReaderCase {
    const char* name;
    std::string lines;
    std::function<bool()> holds;
};

TEST_F(DefinitionFileTest, ConvergenceReaderTable) {
    const ReaderCase cases[] = {
        {"capitals", "CLAMP_PSI : 1.0", [] { return parameterset1.convParas.clamp_psi == 1.0; }},
        {"leading blank", " clamp_psi : 1.0", [] { return parameterset1.convParas.clamp_psi == 0.5; }},
        {"maxiter twice", "maxiter : 300\nmaxiter : 500",
         [] {
             const ConvergenceParameters& c = parameterset1.convParas;
             return c.maxiter == 500 && c.maxiter_equilibrium == 500 && c.maxiter_psi == 500 && c.maxiter_n == 500 &&
                    c.maxiter_p == 500;
         }},
        {"sheet side -1", "Mott-Schottky analysis epsilon of sheet side : -1\t(left side = -1; right side = +1)",
         [] { return NW.side == -1 && NW.readFromFile == 1; }},
        {"number of points", "Mott-Schottky analysis number of points :  5",
         [] { return NW.points == 5 && NW.readFromFile == 1 && NW.order_middle == 2; }},
        {"hash sets the layer", "Mott-Schottky # 2", [] { return NW.layer == 2; }},
        {"QE mode 0 keeps both", "QE calculation mode:  0\nnumber of photons :  1.00e+21\nincident power :  2.00e+00",
         [] {
             return generatieparameters.QEmode == 0 && generatieparameters.numberofphotons == 1e21 &&
                    generatieparameters.incidentpower == 2.0;
         }},
        {"allow change 0", "Allow change of Voltage or Current references :  0\t(1=yes, 0=no)",
         [] { return parameterset1.convParas.changeofreferences == 0; }},
        {"widthtail without number", "widthtail : none", [] { return parameterset1.convParas.widthtail == 7.0; }},
        // The widths and levels are general settings too, written from the numerical panel: it shows them.
        {"widths and levels shown", "widthtail : 0\nwidthgauss : 2.5\ndefectdiscretisations : 9",
         [] {
             double tail = -1.0, gauss = -1.0;
             int levels = -1;
             ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_WIDTH_TAIL, tail);
             ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_WIDTH_GAUSS, gauss);
             ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_DISCRETISATIONS, levels);
             return parameterset1.convParas.widthtail == 0.0 && tail == 0.0 && gauss == 2.5 && levels == 9;
         }},
        {"discretisations clamped", "defectdiscretisations :   500",
         [] { return parameterset1.convParas.defectdiscretisations == 100; }},
        // A width beyond the numerical panel's range: the panel held the bound and wrote it in the
        // general section, so the next save gave the bound. Both take it.
        {"negative tail width held at 0", "widthtail :  -19",
         [] {
             double tail = -1.0;
             ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_WIDTH_TAIL, tail);
             return parameterset1.convParas.widthtail == 0.0 && tail == 0.0;
         }},
        {"gaussian width held at 1e30", "widthgauss :  1e31",
         [] {
             double gauss = -1.0;
             ui::GetCtrlVal(numericalpanelhandle, NUMERICALPANEL_WIDTH_GAUSS, gauss);
             return parameterset1.convParas.widthgauss == 1e30 && gauss == 1e30;
         }},
        {"tunnel line stops the raise", "TunnelBtoB_allowed :     1",
         [] { return parameterset1.convParas.TunnelBtoB_allowed == 1; }},
    };
    for (const ReaderCase& c : cases) {
        SetUp();
        EXPECT_EQ(Load("table.def", WithConvergence(c.lines)), 1) << c.name;
        EXPECT_TRUE(c.holds()) << c.name;
        TearDown();
    }
    // A working point's reference lines come after the convergence section: the file's own "0"
    // still holds; without that line they allow changes.
    for (const auto& [allow, expected] : {std::pair{"0", 0}, std::pair{"", 1}}) {
        SetUp();
        const std::string line =
            *allow ? std::string("Allow change of Voltage or Current references :  ") + allow + "\t(1=yes, 0=no)"
                   : std::string("clamp_psi : 0.5");
        EXPECT_EQ(Load("table.def", WithConvergence(line) + "\nvoltage V applied to :  1\ncell reference system :  0"), 1);
        EXPECT_EQ(expected, parameterset1.convParas.changeofreferences) << "allow line: " << allow;
        TearDown();
    }
}

TEST_F(DefinitionFileTest, ThreeSignificantDigitsComeBack) {
    parameterset1.convParas.clamp_psi = 0.123456;
    const std::string text = SaveText();
    EXPECT_NE(text.find("clamp_psi :  1.23e-01 units kT\n"), std::string::npos);
    WriteBytes(dir_ / "digits.def", text);
    ASSERT_EQ(lees_structuurfile(PathOf("digits.def"), &parameterset1), 1);
    EXPECT_DOUBLE_EQ(parameterset1.convParas.clamp_psi, 0.123);
}

TEST_F(DefinitionFileTest, UnreadableNumbersAreListedInOneWarning) {
    ASSERT_EQ(Load("warn.def", WithConvergence("widthtail : none\nclamp_n : x")), 1);
    const auto popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].rfind(std::string(DEFINITION_WARNING_TITLE), 0), 0u);
    EXPECT_NE(popups[0].find("widthtail : none\nclamp_n : x"), std::string::npos);
}

TEST_F(DefinitionFileTest, HostileFilesChangeNothingButTheReport) {
    std::string eightLayers = "back contact\n\n";
    for (int i = 0; i < 8; ++i) eightLayers += "layer\n\n";
    eightLayers += "front contact\n\nworking point\n\nilluminated from : right";
    const HostileCase cases[] = {
        {"truncated in the section", "convergence\n\nclamp_psi : 1.0\n", "The def-file is empty or incomplete."},
        {"only comments", "> one\n> two\n", "The def-file is empty or incomplete."},
        {"no section", "hello world\n", "The file holds no section of a def-file; it was not loaded."},
        {"eighth layer", eightLayers, "more than 7 layers"},
        {"QE mode 7", WithConvergence("QE calculation mode:  7"), "QE calculation mode other than 0 or 1"},
        {"non-finite", WithConvergence("clamp_psi : 1e400"), "beyond the range the program can hold"},
        {"N(W) layer 9", WithConvergence("Mott-Schottky analysis epsilon of layer number :  9"), "layer number"},
        {"blank interface properties",
         "back contact\n\nlayer\n\n interface properties\n\nfront contact\n\nworking point\n\nilluminated from : right",
         "line: \x20interface properties"},
        {"defect block first", "srhrecombination\n\nfront contact\n\nworking point\n\nx", "no section"},
        {"no front contact", "back contact\n\nlayer\n\nworking point\n\nilluminated from : right",
         "The def-file is empty or incomplete."},
    };
    // A state that differs from the defaults, so that a reset would show.
    ui::ResetTextBox(cellpanelhandle, CELLPANEL_REMARKS, "kept remark");
    parameterset1.convParas.clamp_psi = 0.25;
    NW.points = 5;
    generatieparameters.numberofphotons = 1e20;
    Rfront = 0.3;
    Tfront = 0.7;
    IPV_Mode = 1;
    for (const HostileCase& c : cases) ExpectRefused(c);
}

TEST_F(DefinitionFileTest, HarmlessOddities) {
    const std::string lf = WithConvergence("clamp_psi : 2.0");
    // A layer name holding "front contact" does not end the layer.
    const std::string named =
        "back contact\n\nlayer\n\nname : TCO front contact\nd : 1e-6\n\nfront contact\n\nworking point\n\n"
        "illuminated from : left";
    EXPECT_EQ(Load("named.def", named), 1);
    EXPECT_EQ(parameterset1.cellParas.numberoflayers, 1);
    EXPECT_EQ(wp.illuminatedfrom, 0);

    std::string crlf;
    for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    ASSERT_EQ(Load("crlf.def", crlf), 1);
    const std::string fromCrlf = Digest();
    // The cell panel shows the file's time of saving: the rewritten file keeps the first one's, so
    // that only the line ends differ whenever the two writes fall.
    const auto saved = std::filesystem::last_write_time(PathOf("crlf.def"));
    WriteBytes(dir_ / "crlf.def", lf);
    std::filesystem::last_write_time(PathOf("crlf.def"), saved);
    ASSERT_EQ(lees_structuurfile(PathOf("crlf.def"), &parameterset1), 1);
    EXPECT_TRUE(Digest() == fromCrlf);

    ASSERT_EQ(Load("bom.def", "\xEF\xBB\xBF" + lf), 1);
    EXPECT_EQ(parameterset1.convParas.clamp_psi, 2.0);

    ASSERT_EQ(Load("mu.def", "> \xB5-crystalline\n" + lf), 1);
    EXPECT_EQ(deftest::Box(cellpanelhandle, CELLPANEL_REMARKS), std::vector<std::string>{"\xB5-crystalline"});
}

// A comment line as long as the reader takes, written back behind "> ": the save's lines stay
// within what the reader takes, and the next cycle gives the same bytes.
TEST_F(DefinitionFileTest, LongCommentLineGoesRoundWhole) {
    const std::string remark = "^mNd(uniform) :" + std::string(239, '\xE8');  // 254 bytes
    ASSERT_EQ(Load("first.def", kHeader + "/" + remark + "\n" + WithConvergence("clamp_psi : 0.25")), 1);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("second.def"));
    const std::string second = ReadBytes(dir_ / "second.def");
    EXPECT_NE(second.find("> " + remark.substr(0, 253) + "\n> " + remark.substr(253) + "\n"), std::string::npos);
    ASSERT_EQ(lees_structuurfile(PathOf("second.def"), &parameterset1), 1);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("third.def"));
    EXPECT_EQ(ReadBytes(dir_ / "third.def"), second);
}

TEST_F(DefinitionFileTest, LoadSaveLoadSaveIsByteIdentical) {
    const std::string original =
        kHeader + "> remark one\n>\n> remark two\n" +
        WithConvergence(
            "clamp_psi : 0.25\nmaxiter : 300\nQE calculation mode:  0\nnumber of photons : 1e21\n"
            "Mott-Schottky analysis epsilon of sheet side : -1\nrecalculate mesh : 0\n"
            "TunnelBtoB_allowed : 1\nAllow change of Voltage or Current references : 0");
    ASSERT_EQ(Load("first.def", original), 1);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("second.def"));
    const std::string second = ReadBytes(dir_ / "second.def");
    ASSERT_EQ(lees_structuurfile(PathOf("second.def"), &parameterset1), 1);
    TakeOverLoadedCell();
    SaveThroughPanel(PathOf("third.def"));
    const std::string third = ReadBytes(dir_ / "third.def");
    EXPECT_EQ(second, third);
    EXPECT_NE(third.back(), '\n');
    EXPECT_NE(third.find("> remark one\n> \n> remark two\n"), std::string::npos);
    EXPECT_NE(third.find("TunnelBtoB_allowed :     1\n"), std::string::npos);
    EXPECT_NE(third.find("number of photons :  1.00e+21\n"), std::string::npos);
    EXPECT_EQ(third.find("maximum ratio"), std::string::npos);  // fixed mesh
}

// True when a line of the text holds a word for a number that is not finite.
bool HoldsInfOrNan(const std::string& text) {
    static const std::regex word(R"((^|[\s:])[-+]?(inf|nan)($|[\s(]))", std::regex::icase | std::regex::multiline);
    return std::regex_search(text, word);
}

// Files that are read with a note: what the read keeps is what the save writes, and from the second
// save on a save, a new read and a save give the same bytes. No save writes "inf" or "nan".
TEST_F(DefinitionFileTest, NotedFilesSaveWhatTheyReadBack) {
    const std::string tail = "\n\nfront contact\n\n\nworking point\n\nilluminated from : right";
    struct Case {
        const char* name;
        std::string text;
        std::string note;   // part of the reader's note
        std::string saved;  // part of every save
    };
    const Case cases[] = {
        // A band gap of 0 has no cut-off wavelength: the absorption grading keeps 1200 nm.
        {"band gap 0", "back contact\n\nlayer\n\nEg : 0" + tail,
         "The band gap of layer 1 is not a positive number for pure A (0.000000 eV) and pure B (0.000000 eV): the "
         "absorption grading keeps its cut-off wavelength there (1200.00 nm and 1200.00 nm).\nline: Eg : 0",
         "absorption grading :\t 1200.00\t 1200.00\t"},
        {"band gap -1 of pure B", "back contact\n\nlayer\n\nEg :\t1.1\t-1\t1\t1\t1\t1.1\t-1\t1\t0" + tail,
         "is not a positive number for pure B (-1.000000 eV): the absorption grading keeps its cut-off wavelength "
         "there (1200.00 nm)",
         "absorption grading :\t 1127.25\t 1200.00\t"},
        // A neutral defect has neutral levels whatever its level-kind line says.
        {"neutral 0/-",
         "back contact\n\nlayer\n\nsrhrecombination\n\ntype : neutral ( 2 level(s) )\nleveltype : 0/-\n" + tail,
         "Defect 1 of layer 1 is of type neutral: its levels are read as neutral neutral",
         "leveltype : neutral\tneutral\t\n"},
        // An acceptor's first level is 0/-, and the second the kind below it.
        {"acceptor +/0",
         "back contact\n\nlayer\n\nsrhrecombination\n\nleveltype : +/0\ntype : acceptor ( 2 level(s) )\n" + tail,
         "is of type acceptor: its levels are read as 0/- -/2-", "leveltype : 0/-\t-/2-\t\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Headless()->clearTranscript();
        ASSERT_EQ(Load("noted.def", c.text), 1);
        ASSERT_EQ(Popups().size(), 1u);
        EXPECT_NE(Popups()[0].find(c.note), std::string::npos) << Popups()[0];
        std::vector<std::string> saves;
        for (int i = 1; i <= 3; ++i) {
            TakeOverLoadedCell();
            const std::string name = "save" + std::to_string(i) + ".def";
            SaveThroughPanel(PathOf(name));
            saves.push_back(ReadBytes(dir_ / name));
            EXPECT_NE(saves.back().find(c.saved), std::string::npos) << saves.back();
            EXPECT_FALSE(HoldsInfOrNan(saves.back())) << saves.back();
            ASSERT_EQ(lees_structuurfile(PathOf(name), &parameterset1), 1);
        }
        EXPECT_EQ(saves[1], saves[2]);
    }
}

// A value that is not a finite number (set by a script, say) is not written as "inf" or "nan": the
// save is refused, names the line and leaves the old file.
TEST_F(DefinitionFileTest, ANonFiniteValueIsNotSaved) {
    ASSERT_EQ(Load("plain.def",
                   "back contact\n\nlayer\n\nd : 1e-6\n\nfront contact\n\n\nworking point\n\n"
                   "illuminated from : right"),
              1);
    TakeOverLoadedCell();
    WriteBytes(dir_ / "kept.def", "old contents");
    wp.deffilename = "before";
    for (const auto& [field, keyword] : {std::pair{&Profile::pureB, "\"eps\""}, std::pair{&Profile::left, "\"eps\""}}) {
        current_cell.layer[0].material.eps.*field = std::numeric_limits<double>::quiet_NaN();
        ui::Headless()->clearTranscript();
        SaveThroughPanel(PathOf("kept.def"));
        EXPECT_EQ(ReadBytes(dir_ / "kept.def"), "old contents");
        ASSERT_EQ(Popups().size(), 1u);
        EXPECT_NE(Popups()[0].find(std::string("line ") + keyword + " is not a finite number"), std::string::npos)
            << Popups()[0];
        EXPECT_EQ(wp.deffilename, "before");
        current_cell.layer[0].material.eps.*field = 10.0;
    }
    // The writer into an open file refuses in the same way and writes nothing.
    zonnecel = current_cell;
    zonnecel.layer[0].srh[0][0].sigma_n = std::numeric_limits<double>::infinity();
    zonnecel.layer[0].srhteller = 1;
    ui::Headless()->clearTranscript();
    const std::string path = PathOf("by_handle.def");
    const int file = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE, ui::FILE_ASCII);
    ASSERT_GE(file, 0);
    EXPECT_EQ(SaveDefinitionFile(file), -1);
    ui::CloseFile(file);
    EXPECT_EQ(ReadBytes(path), "");
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_NE(Popups()[0].find("line \"sigma_n\" is not a finite number"), std::string::npos) << Popups()[0];
}

TEST_F(DefinitionFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
    const std::string old = "old contents";
    for (int n : {1, 2, 5}) {
        WriteBytes(dir_ / "keep.def", old);
        wp.deffilename = "before";
        ui::Headless()->clearTranscript();
        ui::FailNthWriteForTests(n);
        SaveThroughPanel(PathOf("keep.def"));
        ui::FailNthWriteForTests(0);
        EXPECT_EQ(ReadBytes(dir_ / "keep.def"), old) << n;
        EXPECT_EQ(Popups().size(), 1u) << n;
        EXPECT_EQ(wp.deffilename, "before") << n;
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_)) ++files;
        EXPECT_EQ(files, 1) << n;
    }
}

TEST_F(DefinitionFileTest, MissingDirectoryIsReported) {
    const std::string before = wp.deffilename;
    SaveThroughPanel(PathOf("nowhere/x.def"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
    ASSERT_EQ(Popups().size(), 1u);
    EXPECT_NE(Popups()[0].find("Error occured during opening the selected file"), std::string::npos);
    EXPECT_EQ(wp.deffilename, before);
}

TEST_F(DefinitionFileTest, ReadOnlyDirectoryIsReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the super-user";
    WriteBytes(dir_ / "ro.def", "old");
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    SaveThroughPanel(PathOf("ro.def"));
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(dir_ / "ro.def"), "old");
    EXPECT_EQ(Popups().size(), 1u);
}

TEST_F(DefinitionFileTest, AtDefaultFlagsFollowTheSettings) {
    CheckNumericalParametersWithDefaultValues(parameterset1.convParas, generatieparameters);
    EXPECT_EQ(DefaultParameters.allAtDefaults, 1);
    int dimmed = 0;
    ui::GetCtrlAttributeInt(numericalpanelhandle, NUMERICALPANEL_SET_TO_DEFAULTS, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 1);
    parameterset1.convParas.couplingscheme_used = 12;
    CheckNumericalParametersWithDefaultValues(parameterset1.convParas, generatieparameters);
    EXPECT_EQ(DefaultParameters.convergenceAtDefaults, 0);
    EXPECT_EQ(DefaultParameters.nwAtDefaults, 1);
    parameterset1.convParas.couplingscheme_used = 11;
    NW.smoothEpsilon = 1;  // takes no part
    CheckNumericalParametersWithDefaultValues(parameterset1.convParas, generatieparameters);
    EXPECT_EQ(DefaultParameters.allAtDefaults, 1);
    NW.ehType = -1;
    CheckNumericalParametersWithDefaultValues(parameterset1.convParas, generatieparameters);
    EXPECT_EQ(DefaultParameters.nwAtDefaults, 0);
    EXPECT_EQ(DefaultParameters.allAtDefaults, 0);
    EXPECT_EQ(DefaultParameters.convergenceAtDefaults, 1);

    ui::SetCtrlVal(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, 0);
    ToggleRecalculateMesh(numericalpanelhandle, NUMERICALPANEL_RECALCULATE_MESH, ui::EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(parameterset1.convParas.recalculate_mesh, 0);
    for (int control : {61, 63, 60, 59, 16}) {
        ui::GetCtrlAttributeInt(numericalpanelhandle, control, ui::ATTR_DIMMED, dimmed);
        EXPECT_EQ(dimmed, 1) << control;
    }
    ui::GetCtrlAttributeInt(numericalpanelhandle, NUMERICALPANEL_MESH_AT_GENERATION_POINTS, ui::ATTR_DIMMED, dimmed);
    EXPECT_EQ(dimmed, 0);
    EXPECT_EQ(DefaultParameters.convergenceAtDefaults, 0);
}

}  // namespace
