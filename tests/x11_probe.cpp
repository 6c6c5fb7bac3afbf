// What the window tests need from the X server that xdotool does not do:
//   x11_probe close WINDOW            the window manager's close button
//                                     (WM_DELETE_WINDOW)
//   x11_probe unfocus                 takes the keyboard focus from every window
//   x11_probe changes WINDOW X SECONDS
//                                     how often the window's column X changed
//                                     over SECONDS, read back every 2 ms: the
//                                     frames a moving picture showed
// Exits 1 with a line on standard error when it cannot.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int fail(const char* why) {
    std::fprintf(stderr, "x11_probe: %s\n", why);
    return 1;
}

// Ignores the errors of a window that has just gone, which changes may meet.
int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

int send_close(Display* x, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    if (XSendEvent(x, w, False, NoEventMask, &e) == 0) return fail("cannot send WM_DELETE_WINDOW");
    XSync(x, False);
    return 0;
}

int count_changes(Display* x, Window w, int column, double seconds) {
    XSetErrorHandler(ignore_errors);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, w, &attributes) == 0) return fail("no such window");
    const int height = attributes.height;
    if (column < 0 || column >= attributes.width) return fail("the column is outside the window");

    std::vector<unsigned long> last, now(static_cast<std::size_t>(height));
    int changes = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        XImage* image = XGetImage(x, w, column, 0, 1, static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            for (int y = 0; y < height; ++y)
                now[static_cast<std::size_t>(y)] = XGetPixel(image, 0, y);
            XDestroyImage(image);
            if (!last.empty() && now != last) ++changes;
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::printf("%d\n", changes);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) return fail("cannot open the display");
    int status = 0;
    if (command == "close" && argc == 3) {
        status = send_close(x, std::strtoul(argv[2], nullptr, 0));
    } else if (command == "unfocus" && argc == 2) {
        XSetInputFocus(x, None, RevertToNone, CurrentTime);
        XSync(x, False);
    } else if (command == "changes" && argc == 5) {
        status = count_changes(x, std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]), std::atof(argv[4]));
    } else {
        status = fail("usage: x11_probe close WINDOW | unfocus | changes WINDOW X SECONDS");
    }
    XCloseDisplay(x);
    return status;
}
