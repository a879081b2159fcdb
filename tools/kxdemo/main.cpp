// kxdemo: a video player's integration of libkestrix, reduced to its bones. It links the library
// through kestrix.h alone, like any host.
#include "demo_options.h"
#include "demo_run.h"

int main(int argc, char** argv) {
    DemoOptions options;
    OptionTable table(argv[0],
                      "Plays a synthetic street scene with analytics metadata through libkestrix "
                      "in an X\nwindow: faces, vehicles, pedestrians, shelf goods and a motion grid.",
                      "Escape or q closes the window early.");
    addDemoOptions(table, options);
    addDemoPictureOptions(table, options);
    return runCommandLine("kxdemo", table, argc, argv, [&] { return runDemo(options); });
}
