// Hostile panel resources and panel state files: each is refused (or, for saving, cleaned) with a
// message, without a crash and without building more than the caps allow.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ui_test_util.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
// Defined only in an AddressSanitizer build that has the allocator interface, whose hooks report
// allocations and frees. Elsewhere PeakWhile returns -1, so the comparisons with kMemoryCap hold
// without measuring anything.
#define VELDO_COUNT_ALLOCATIONS 1
#endif

namespace {

using namespace ui;

// The most memory held at once while `run` runs (bytes above what was held before), where the
// allocator tells it; -1 elsewhere.
#ifdef VELDO_COUNT_ALLOCATIONS
std::atomic<long long> g_live{0};
// Highest value g_live has reached since the last reset. The counters are atomic because the hooks
// run on whichever thread allocates or frees.
std::atomic<long long> g_peak{0};
std::atomic<bool> g_counting{false};

void OnAllocate(const volatile void*, size_t size) {
    if (!g_counting) return;
    const long long now = g_live += static_cast<long long>(size);
    long long peak = g_peak;
    // A failed exchange reloads peak with the value now stored, so the loop stops as soon as
    // another thread has recorded a peak at least as high, and the stored peak is never lowered
    // while counting.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {}
}
void OnFree(const volatile void* p) {
    // The hook receives only the pointer, so the size comes from the allocator. Freeing a block
    // that was allocated before counting began also lowers g_live, which can therefore go below
    // zero and has to be signed.
    if (g_counting) g_live -= static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(p)));
}

long long PeakWhile(const std::function<void()>& run) {
    // The static makes the installation happen once per process. The hooks then stay in place, and
    // g_counting limits their effect to the time run is executing.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnAllocate, &OnFree) != 0;
    if (!installed) {
        run();
        return -1;
    }
    g_live = 0;
    g_peak = 0;
    g_counting = true;
    run();
    g_counting = false;
    return g_peak;
}
#else
long long PeakWhile(const std::function<void()>& run) {
    run();
    return -1;
}
#endif

// 100 MiB for each measured call. Even at four bytes a cell, the thirty million cells asked for by
// ThreeHugeTables would take about 114 MiB.
constexpr long long kMemoryCap = 100LL * 1024 * 1024;

TEST(AllocationCount, SeesWhatIsAllocated) {
    // Checks the measuring itself: if the hooks missed this 8 MiB block, the memory limits in the
    // other tests would prove nothing.
    const long long peak = PeakWhile([] { std::vector<char> big(8 * 1024 * 1024, 'x'); });
#ifdef VELDO_COUNT_ALLOCATIONS
    EXPECT_GE(peak, 8LL * 1024 * 1024);
#else
    EXPECT_EQ(peak, -1);
#endif
}

// Nested(3) gives "[[[]]]". The count must not be negative, because the cast would turn it into an
// enormous string length.
std::string Nested(int levels) {
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']');
}

// Panel state files that must not be recalled.
struct HostileState {
    // Also becomes the name of the generated test, so it must be unique in its suite and made of
    // letters, digits or underscores.
    const char* name;
    std::string text;
};

class HostileStateFile : public PanelTest, public ::testing::WithParamInterface<HostileState> {};

TEST_P(HostileStateFile, IsRefusedAndChangesNothing) {
    const std::string file = dir.write("hostile.state", GetParam().text);
    int rows = 0, columns = 0;
    GetNumTableRows(panel, 8, rows);
    GetNumTableColumns(panel, 8, columns);
    int status = 0;
    testing::internal::CaptureStderr();
    // Only the recall is measured; status is captured by reference because the measured function
    // returns nothing.
    const long long peak = PeakWhile([&] { status = RecallPanelState(panel, file, 0); });
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, UI_ERR_IO);
    EXPECT_NE(message.find("malformed"), std::string::npos) << message;
    EXPECT_LT(peak, kMemoryCap);
    // The table's size is read again to show that a refused file did not resize table 8 before the
    // fault in it was found.
    int rowsAfter = 0, columnsAfter = 0;
    GetNumTableRows(panel, 8, rowsAfter);
    GetNumTableColumns(panel, 8, columnsAfter);
    EXPECT_EQ(rowsAfter, rows);
    EXPECT_EQ(columnsAfter, columns);
}

std::string ThreeHugeTables() {
    // One entry asks for ten million columns and one row. It is repeated three times for the same
    // control, so the requests add up within a single file.
    const std::string entry = R"({"id":8,"columns":10000000,"cells":[[]]})";
    return R"({"states":{"0":{"resource":7,"controls":[)" + entry + "," + entry + "," + entry + "]}}}";
}

// The values 1e10 and 1e12 are whole but above the largest 32-bit int, 2147483647, and -1e300 is
// far below the smallest, so they must be refused before any conversion to int.
INSTANTIATE_TEST_SUITE_P(
    Ui, HostileStateFile,
    ::testing::Values(
        HostileState{"IdBeyondInt", R"({"states":{"0":{"controls":[{"id":1e10}]}}})"},
        HostileState{"IdNotWhole", R"({"states":{"0":{"controls":[{"id":2.5}]}}})"},
        HostileState{"ColumnsBeyondInt", R"({"states":{"0":{"controls":[{"id":8,"columns":-1e300,"cells":[]}]}}})"},
        HostileState{"ItemLevelBeyondInt", R"({"states":{"0":{"controls":[{"id":6,"items":[["a",1,0,1e12,0]]}]}}})"},
        HostileState{"ThreeHugeTables", ThreeHugeTables()},
        HostileState{"OneTableBeyondTheCap",
                     R"({"states":{"0":{"controls":[{"id":8,"columns":2000000,"cells":[[]]}]}}})"},
        HostileState{"DeeplyNested", R"({"states":{"0":)" + Nested(100000) + "}}"}),
    [](const ::testing::TestParamInfo<HostileState>& info) { return std::string(info.param.name); });

// Saving over a state file whose other entries are hostile writes back only well-formed entries.
TEST_F(PanelTest, SavingOverAHostileStateFileKeepsOnlyWellFormedEntries) {
    // A valid entry for index 2, placed after the hostile entry 1 in each case. Recalling index 2
    // at the end shows whether it survived the save.
    const std::string good = R"("2":{"resource":7,"controls":[{"id":3,"value":1.25}]})";
    struct Case {
        const char* name;
        std::string text;
        bool keepsGood;
    };
    // Nine levels cost only entry 1, while at 23000 levels and above the old content is given up
    // as a whole and entry 2 is lost too. In both situations the new state is still saved under
    // index 0.
    const Case cases[] = {
        {"nested entry", R"({"states":{"1":)" + Nested(9) + "," + good + "}}", true},
        {"entry not a panel", R"({"states":{"1":{"resource":7,"controls":[{"id":1e10}]},)" + good + "}}", true},
        {"deep nesting", R"({"states":{"1":)" + Nested(23000) + "," + good + "}}", false},
        {"deeper nesting", R"({"states":{"1":)" + Nested(70000) + "," + good + "}}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.write("saved.state", c.text);
        int status = 0;
        testing::internal::CaptureStderr();
        const long long peak = PeakWhile([&] { status = SavePanelState(panel, file, 0); });
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, UI_OK);
        EXPECT_LT(peak, kMemoryCap);
        // Nested(23000) alone is 46000 bytes, so a result below 20000 shows that the hostile text
        // was not copied through.
        EXPECT_LT(std::filesystem::file_size(file), 20000u);
        EXPECT_EQ(RecallPanelState(panel, file, 1), UI_ERR_NOT_FOUND);
        EXPECT_EQ(RecallPanelState(panel, file, 0), UI_OK);
        EXPECT_EQ(RecallPanelState(panel, file, 2), c.keepsGood ? UI_OK : UI_ERR_NOT_FOUND);
    }
}

// Panel resources that must not load.
struct HostileResource {
    const char* name;
    std::string text;
};

class HostileResourceFile : public UiTest, public ::testing::WithParamInterface<HostileResource> {};

TEST_P(HostileResourceFile, IsRefusedWithAMessage) {
    // This fixture derives from UiTest rather than PanelTest, so the test makes its own directory
    // for the file.
    TempDir dir;
    const std::string file = dir.write("hostile.json", GetParam().text);
    int status = 0;
    testing::internal::CaptureStderr();
    const long long peak = PeakWhile([&] { status = LoadResourceFile(file); });
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, UI_ERR_RESOURCE);
    EXPECT_NE(message.find("malformed"), std::string::npos) << message;
    EXPECT_LT(peak, kMemoryCap);
    // Loading a panel straight from the same file must fail as well; a negative result means no
    // panel handle was given out.
    EXPECT_LT(LoadPanel(0, file, 1), 0);
}

std::string ThreeHugeResourceTables() {
    std::string controls;
    // Gives the tables the distinct numbers 1 to 3, each with one row of ten million columns, with
    // a comma before every entry but the first.
    for (int id = 1; id <= 3; ++id) {
        if (id > 1) controls += ',';
        controls += R"({"id":)";
        controls += std::to_string(id);
        controls += R"(,"kind":"table","rows":1,"columns":10000000})";
    }
    std::string json = R"({"panels":[{"resource":1,"controls":[)";
    json += controls;
    json += "]}]}";
    return json;
}

// TablesOverPanels spreads its cells over two panels: 1000 by 600 is 600000 in each and 1200000 in
// the whole file.
INSTANTIATE_TEST_SUITE_P(
    Ui, HostileResourceFile,
    ::testing::Values(HostileResource{"DeeplyNested", R"({"panels":[{"resource":1,"x":)" + Nested(87000) + "}]}"},
                      HostileResource{"ThreeHugeTables", ThreeHugeResourceTables()},
                      HostileResource{
                          "TablesOverPanels",
                          R"({"panels":[{"resource":1,"controls":[{"id":1,"kind":"table","rows":1000,"columns":600}]},)"
                          R"({"resource":2,"controls":[{"id":1,"kind":"table","rows":1000,"columns":600}]}]})"}),
    [](const ::testing::TestParamInfo<HostileResource>& info) { return std::string(info.param.name); });

}  // namespace
