// kxgtk: a GTK 4 player as the library's host. libmpv draws the video into a GtkGLArea's
// framebuffer, the street scene's analyser reports on its own thread, and the area's render signal
// asks the library to draw the overlay of the frame just drawn. The host has no X window of its
// own to give: it passes a null display and window 0. It links the library through kestrix.h alone.
#include "gtk_options.h"
#include "gtk_player.h"

int main(int argc, char** argv) {
    GtkOptions options;
    OptionTable table(argv[0], kGtkAbout, "Escape or q closes the window early.");
    addGtkOptions(table, options);
    return runCommandLine("kxgtk", table, argc, argv, [&] { return runGtkPlayer(options); });
}
