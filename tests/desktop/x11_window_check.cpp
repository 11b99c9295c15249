// Looks at the program's window on an X server as a user would see it: waits until a top-level
// window whose title holds the given text is mapped and drawn, saves a screenshot of that window
// as PNG, and asks the window to close as a window manager does when its close button is clicked
// (WM_DELETE_WINDOW). Usage: x11_window_check <title text> <png path> <seconds to wait>
// Qt before Xlib: Xlib's macros (Status, None, ...) clash with Qt's names.
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string WindowTitle(Display* d, Window w) {
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// The first viewable window below the root (two levels deep) whose title holds `text`.
Window FindWindow(Display* d, Window parent, const std::string& text, int depth) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, parent, &root, &up, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && found == 0; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (WindowTitle(d, children[i]).find(text) != std::string::npos)
            found = children[i];
        else if (depth > 0)
            found = FindWindow(d, children[i], text, depth - 1);
    }
    if (children != nullptr) XFree(children);
    return found;
}

QImage Screenshot(Display* d, Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return {};
    XImage* x =
        XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (x == nullptr) return {};
    QImage image(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y)
        for (int col = 0; col < a.width; ++col) {
            const unsigned long p = XGetPixel(x, col, y);
            const int r = static_cast<int>((p & x->red_mask) >> __builtin_ctzl(x->red_mask));
            const int g = static_cast<int>((p & x->green_mask) >> __builtin_ctzl(x->green_mask));
            const int b = static_cast<int>((p & x->blue_mask) >> __builtin_ctzl(x->blue_mask));
            image.setPixel(col, y, qRgb(r, g, b));
        }
    XDestroyImage(x);
    return image;
}

bool OneColour(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <title text> <png path> <seconds to wait>\n", argv[0]);
        return 2;
    }
    const std::string text = argv[1];
    const char* png = argv[2];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[3]));
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "cannot open the X display \"%s\"\n", XDisplayName(nullptr));
        return 1;
    }
    Window w = 0;
    QImage image;
    // Mapped first, drawn a little later: wait for both.
    while (std::chrono::steady_clock::now() < deadline) {
        if (w == 0) w = FindWindow(d, DefaultRootWindow(d), text, 1);
        if (w != 0) {
            image = Screenshot(d, w);
            if (!image.isNull() && !OneColour(image)) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    int status = 0;
    if (w == 0) {
        std::fprintf(stderr, "no mapped window titled \"...%s...\" came up in time\n", text.c_str());
        status = 1;
    } else if (image.isNull() || OneColour(image)) {
        std::fprintf(stderr, "the window \"%s\" shows nothing\n", WindowTitle(d, w).c_str());
        status = 1;
    } else if (!image.save(QString::fromLocal8Bit(png), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", png);
        status = 1;
    } else {
        const Screen* screen = DefaultScreenOfDisplay(d);
        std::printf("window \"%s\": %dx%d on a %dx%d screen, saved as %s\n", WindowTitle(d, w).c_str(), image.width(),
                    image.height(), screen->width, screen->height, png);
    }
    if (w != 0) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
    }
    XCloseDisplay(d);
    return status;
}
