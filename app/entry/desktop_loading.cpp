#include "app/entry/desktop_loading.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "ui/qt/desktop_module.h"

namespace {

DesktopCloseFunction g_close = nullptr;  // set while a desktop is open

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

}  // namespace

bool DesktopReachable() { return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY"); }

bool OpenDesktopModule(const std::string& directory, int& argc, char** argv) {
    const std::string path = directory + "/" + DESKTOP_MODULE_FILE;
    // Bound at once, so that a module that does not fit the program is refused here and not at a
    // later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "The desktop module could not be loaded, the program runs without windows: %s\n",
                     dlerror());
        return false;
    }
    auto open = reinterpret_cast<DesktopOpenFunction>(dlsym(module, DESKTOP_OPEN_ENTRY));
    auto close = reinterpret_cast<DesktopCloseFunction>(dlsym(module, DESKTOP_CLOSE_ENTRY));
    if (open == nullptr || close == nullptr) {
        std::fprintf(stderr, "The desktop module %s lacks its entry points, the program runs without windows\n",
                     path.c_str());
        return false;
    }
    if (open(&argc, argv) == 0) return false;
    g_close = close;
    return true;
}

void CloseDesktopModule() {
    if (g_close == nullptr) return;
    g_close();
    g_close = nullptr;
}
