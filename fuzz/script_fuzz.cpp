// The script interpreter. Lines that would leave the sandbox or run for long are taken out before
// the run: the operating system and user-library calls, scripts run from scripts, calculations,
// loops and the show command, and every line that names a path (a "/" or "\").
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "script/interpreter.h"
#include "script/script_state.h"
#include "script/script_text.h"

namespace {

bool Kept(const std::string& line) {
    if (line.find_first_of("/\\") != std::string::npos) return false;
    std::string copy = line;
    int code = SCRIPT_UNKNOWN;
    DecomposeScriptCommandLine(copy, &code, nullptr, nullptr);
    switch (code) {
        case SCRIPT_CALCULATE:
        case SCRIPT_LOOP:
        case SCRIPT_RUNDLL:
        case SCRIPT_RUNSYSTEM:
        case SCRIPT_RUNSCRIPT:
        case SCRIPT_RUN:
        case SCRIPT_SHOW: return false;
        default: return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    std::string text;
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        const char c = i < size ? static_cast<char>(data[i]) : '\n';
        if (c != '\n' && c != '\r') {
            line.push_back(c == '\0' ? ' ' : c);
            continue;
        }
        if (Kept(line)) text += line + "\n";
        line.clear();
    }
    InitialiseScriptVariables(&theScript);
    std::string path = fuzz::WriteInput("script", "input.script", reinterpret_cast<const uint8_t*>(text.data()),
                                        text.size());
    int running = 1;
    RunScriptFile(path, &running);
    return 0;
}
