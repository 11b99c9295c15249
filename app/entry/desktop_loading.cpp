#include "app/entry/desktop_loading.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/qt/desktop_module.h"
#include "ui/offscreen.h"
#include "ui/ui.h"

namespace {

DesktopCloseFunction g_close = nullptr;  // set while a desktop is open
std::string g_moduleDirectory;            // where the off-screen image writer is looked for

// The module's image writer, loaded at the first call; nullptr (said once) when it cannot be.
OffscreenImageFunction OffscreenWriter() {
    static bool tried = false;
    static OffscreenImageFunction writer = nullptr;
    if (tried) return writer;
    tried = true;
    const std::string path = g_moduleDirectory + "/" + DESKTOP_MODULE_FILE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) writer = reinterpret_cast<OffscreenImageFunction>(dlsym(module, OFFSCREEN_IMAGE_ENTRY));
    if (writer == nullptr)
        std::fprintf(stderr, "The desktop module could not be loaded, no picture can be written: %s\n",
                     module == nullptr ? dlerror() : "its image writer is missing");
    return writer;
}

int WriteOffscreenImage(int panel, int control, const std::string& path, int format, int quality) {
    const OffscreenImageFunction writer = OffscreenWriter();
    return writer == nullptr ? ui::UI_ERR_NO_PICTURE : writer(panel, control, path.c_str(), format, quality);
}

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

void EnableOffscreenImages(const std::string& directory) {
    g_moduleDirectory = directory;
    ui::SetOffscreenImageWriter(WriteOffscreenImage);
}

void CloseDesktopModule() {
    if (g_close == nullptr) return;
    g_close();
    g_close = nullptr;
}
