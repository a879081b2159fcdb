// kxgtk: a GTK 4 player as the library's host. libmpv draws the video into a GtkGLArea's
// framebuffer, the street scene's analyser reports on its own thread, and the area's render signal
// asks the library to draw the overlay of the frame just drawn. The host has no X window of its
// own to give: it passes a null display and window 0. It links the library through kestrix.h alone.
#include "gtk_options.h"
#include "gtk_player.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    GtkOptions options;
    std::string message;
    switch (parseGtkOptions(argc, argv, options, message)) {
        case ParseOutcome::Help:
            std::fputs(gtkUsage(argv[0]).c_str(), stdout);
            return 0;
        case ParseOutcome::Error:
            std::fprintf(stderr, "kxgtk: %s\n", message.c_str());
            return 2;
        case ParseOutcome::Run: break;
    }
    try {
        return runGtkPlayer(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kxgtk: %s\n", e.what());
        return 1;
    }
}
