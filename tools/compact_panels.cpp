// Build-time tool: writes the compact form of the panel resource.
//   veldo_compact_panels <resource.json> <resource.panels>
// A resource that does not load writes nothing and fails the build with the reason.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "ui/resource_compact.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: veldo_compact_panels <resource.json> <resource.panels>\n");
        return 2;
    }
    try {
        const std::string bytes = ui::detail::compactResource(argv[1]);
        const std::string temporary = std::string(argv[2]) + ".tmp";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out.flush()) throw std::runtime_error("cannot write " + temporary);
        }
        if (std::rename(temporary.c_str(), argv[2]) != 0) throw std::runtime_error("cannot write " + std::string(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veldo_compact_panels: %s\n", e.what());
        return 1;
    }
    return 0;
}
