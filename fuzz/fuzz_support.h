// What every fuzz target shares: the program as after its start-up, its data directories in a
// temporary directory of the process, an input written as a file there, and the test that a file
// the program accepted and saved reads back into the same save.
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/startup.h"
#include "model/defaults.h"
#include "model/directories.h"
#include "model/error_log.h"
#include "model/ids_addcommentpanel.h"
#include "model/panels.h"
#include "model/run_flags.h"
#include "ui/files.h"
#include "ui/headless.h"
#include "ui/ui.h"

namespace fuzz {

// The temporary program directory: the data directories, with the program's shipped spectra.
inline const std::filesystem::path& Directory() {
    static const std::filesystem::path dir = [] {
        namespace fs = std::filesystem;
        const fs::path d = fs::temp_directory_path() / ("veldo_fuzz_" + std::to_string(::getpid()));
        fs::remove_all(d);
        for (const char* sub : {"def", "absorption", "generation", "script", "filter", "grading", "materials",
                                "occupation", "optcapt", "measurements", "scaling", "spectrum", "bdf", "results"})
            fs::create_directories(d / sub);
        std::error_code ec;
        fs::copy(fs::path(VELDO_BIN_DIR) / "spectrum", d / "spectrum", fs::copy_options::overwrite_existing, ec);
        return d;
    }();
    return dir;
}

// Starts the program once: panels and records from the build's program directory, then every
// data directory and the current directory moved to the temporary one. Popups answer nothing and
// waits never end the run; the comment header of a file is taken as proposed.
inline void Start() {
    static const bool started = [] {
        ui::SetProjectDirForTests(VELDO_BIN_DIR);
        SetVELDODirectories(VELDO_BIN_DIR);
        SetDefaultValues();
        Initialise();
        SetVELDODirectories(Directory().string());
        std::filesystem::current_path(Directory());
        if (ui::HeadlessBackend* h = ui::Headless()) {
            h->setEchoMessages(false);
            h->setMaxUnansweredWaits(INT_MAX);
            h->setDefaultWait(AddCommentpanelhandle, ADDCOMMENTPANEL_ACCEPT);
        }
        std::atexit([] { std::filesystem::remove_all(Directory()); });
        return true;
    }();
    (void)started;
    ErrorMessageMode = 0;  // messages into the transcript, no log file
    QuitScriptMode = 0;
    if (ui::HeadlessBackend* h = ui::Headless()) h->clearTranscript();
}

// Writes the input as the file `name` of the data directory `sub`; returns its full path.
inline std::string WriteInput(const char* sub, const char* name, const uint8_t* data, size_t size) {
    const std::filesystem::path p = Directory() / sub / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p.string();
}

inline std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's text with the times of its comment lines (a save's own date) left out.
inline std::string WithoutTimes(const std::string& text) {
    std::string out;
    bool comment = true;  // at the start of a line: is it a comment line
    bool lineStart = true;
    for (char c : text) {
        if (lineStart) comment = c == '>';
        lineStart = c == '\n';
        if (comment && c >= '0' && c <= '9') {
            if (out.empty() || out.back() != '#') out.push_back('#');
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Save, load the save, save again: the two saves must be the same bytes (times aside). A load of
// the program's own save that is refused, or a second save that differs, ends the run.
template <class Save, class Load>
void ExpectStableRoundTrip(const char* sub, const char* extension, Save save, Load load) {
    const std::string first = (Directory() / sub / (std::string("first") + extension)).string();
    const std::string second = (Directory() / sub / (std::string("second") + extension)).string();
    std::filesystem::remove(first);
    std::filesystem::remove(second);
    if (save(first) < 0) return;  // a refused save writes nothing: nothing to compare
    if (load(first) < 0) {
        std::fprintf(stderr, "fuzz: the program refused its own save %s\n", first.c_str());
        std::abort();
    }
    if (save(second) < 0) {
        std::fprintf(stderr, "fuzz: the second save failed\n");
        std::abort();
    }
    const std::string a = WithoutTimes(ReadWhole(first)), b = WithoutTimes(ReadWhole(second));
    if (a != b) {
        std::fprintf(stderr, "fuzz: save-load-save is not byte-stable\n--- first\n%s\n--- second\n%s\n", a.c_str(),
                     b.c_str());
        std::abort();
    }
}

}  // namespace fuzz
