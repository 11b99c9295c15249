// Shared set-up of the result-writer tests: panels, a fixed clock and version text, a scratch
// directory for files, and records built by hand in the result list.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "datafiles/workpoint_files.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/result_list_element.h"
#include "results/header.h"
#include "results/writers.h"
#include "tests/control/control_fixture.h"
#include "ui/headless.h"

namespace writertest {

inline constexpr const char* kVersion = "VELDO 3.3.07 (test)";

class WriterTest : public controltest::ControlTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(controltest::ControlTest::SetUp());
        savedVersion_ = VERSION;
        VERSION = kVersion;
        ActionListMode = 0;
        ErrorMessageMode = 0;
        ui::Headless()->clearTranscript();
        dir_ =
            std::filesystem::temp_directory_path() / ("veldo_writers_" + std::to_string(::getpid()) + "_" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        VERSION = savedVersion_;
        ActionListMode = 0;
        std::filesystem::remove_all(dir_);
        controltest::ControlTest::TearDown();
    }

    // A fresh record at the end of the result list: single shot #1, dark, 300 K, 0 V, 1e6 Hz,
    // definition "new problem", no reference convention.
    SimulationRecord& AddRecord() {
        auto fresh = std::make_unique<SimulationRecord>();
        SimulationRecord* rec = fresh.get();
        WorkPoint p;
        InitialiseWorkPoint(&p);
        p.deffilename = NEW_PROBLEM_TEXT;
        p.allowreferencechange = 0;
        InitialiseDataListElement(rec, 1, MeasurementRequests{}, p);
        rec->starttime = "5-7-2026 at 9:05:07";
        if (!pointer_naar_eerste)
            pointer_naar_eerste = std::move(fresh);
        else
            pointer_naar_huidige->next = std::move(fresh);
        pointer_naar_huidige = rec;
        return *rec;
    }

    // What a writer writes into a file opened for it (mode 3).
    template <typename Writer>
    std::string Written(Writer writer, int* result = nullptr) {
        const std::string path = (dir_ / "out.txt").string();
        const int h = ui::OpenFile(path, ui::FILE_WRITE, ui::FILE_TRUNCATE);
        EXPECT_GE(h, 2);
        const int r = writer(3, h);
        if (result != nullptr) *result = r;
        ui::CloseFile(h);
        return Read(path);
    }
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static const std::vector<std::string>& Popups() { return ui::Headless()->transcript(); }

    std::filesystem::path dir_;
    std::string savedVersion_;
};

// The header of the dark single-shot record of AddRecord, for a header type line.
inline std::string DarkHeader(const std::string& typeLine) {
    return std::string(kVersion) + "\n" + typeLine +
           "\n"
           "Single shot simulation #\t1\n"
           "Calculation started : \t5-7-2026 at 9:05:07\n"
           "\n"
           "problem definition file :\tnew problem\n"
           "last saved: \t05-07-2026 at 14:07:09\n"
           "\n"
           "Calculation in dark\n"
           "\n"
           "Working point conditions\n"
           "Temperature\t  300.00\tK\n"
           "Workpoint bias voltage\t    0.0000\tVolt\n"
           "Frequency\t  1.0000e+06\tHz\n"
           "\n"
           "\n";
}

}  // namespace writertest
