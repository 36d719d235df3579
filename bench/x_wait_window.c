/* Times a command the way a user waits for it on an X server: presses a key
 * (through XTEST, as a keyboard would), then watches the screen until a
 * window of the given title has appeared and gone again.
 *   x_wait_window KEY TITLE [TIMEOUT_S]
 * KEY is a keysym name (Return). Prints "appeared_ms=... gone_ms=..." counted
 * from the key press; exits 1 when the window does not come and go in time.
 * Top-level windows are watched through the root's substructure, so no
 * window manager may reparent them (a bare Xvfb). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static int has_title(Display* d, Window w, const char* title) {
    char* name = NULL;
    int same = 0;
    if (XFetchName(d, w, &name) && name) {
        same = strcmp(name, title) == 0;
        XFree(name);
    }
    return same;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: x_wait_window KEY TITLE [TIMEOUT_S]\n");
        return 2;
    }
    const double timeout = argc > 3 ? atof(argv[3]) * 1e3 : 30e3;
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "x_wait_window: no display\n");
        return 1;
    }
    const KeySym sym = XStringToKeysym(argv[1]);
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode(d, sym) : 0;
    if (!code) {
        fprintf(stderr, "x_wait_window: no key %s\n", argv[1]);
        return 2;
    }
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
    const double start = now_ms();

    Window shown = 0;
    double appeared = -1, gone = -1;
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    while (gone < 0) {
        const double left = timeout - (now_ms() - start);
        if (left <= 0)
            break;
        if (!XPending(d)) {
            poll(&p, 1, (int)left + 1);
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        const double at = now_ms();
        if (e.type == MapNotify && !shown && has_title(d, e.xmap.window, argv[2])) {
            shown = e.xmap.window;
            appeared = at - start;
        } else if (shown && ((e.type == UnmapNotify && e.xunmap.window == shown) ||
                             (e.type == DestroyNotify && e.xdestroywindow.window == shown))) {
            gone = at - start;
        }
    }
    XCloseDisplay(d);
    if (gone < 0) {
        fprintf(stderr, "x_wait_window: \"%s\" %s\n", argv[2],
                shown ? "did not go" : "did not appear");
        return 1;
    }
    printf("appeared_ms=%.1f gone_ms=%.1f\n", appeared, gone);
    return 0;
}
