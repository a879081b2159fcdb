// kxdemo: a video player's integration of libkestrix, reduced to its bones. It links the library
// through kestrix.h alone, like any host.
#include "host_options.h"
#include "demo_run.h"
#include "metadata_writer.h"

// The table's entries write into these two locals, which therefore have to outlive the parsing.
// The closing lambda captures them by reference, so runDemo sees their values at the time it is
// called, not the defaults set here.
int main(int argc, char** argv) {
    HostOptions options;
    bool operatorOverlay = true;
    OptionTable table(argv[0],
                      "Plays a synthetic street scene with analytics metadata through "
                      "libkestrix in an X\n"
                      "window: faces, vehicles, pedestrians, shelf goods and a motion grid, with a\n"
                      "counting zone, a tripwire, tracks, the camera's name and a clock.",
                      "Escape or q closes the window early.");
    addHostOptions(table, options);
    table.values("--write-metadata", "FILE", 1, "a file name ending .jsonl, .json or .xml",
                 "write what the analyser reports to FILE first: JSON lines (.jsonl,\n"
                 ".json) or an ONVIF metadata stream (.xml), for kxplay --metadata",
                 [&options](const std::vector<std::string>& v) {
                     // The extension alone picks the form, and another one makes the setter return
                     // false. runDemo writes the file before it opens the window, so a failed
                     // write ends the run with status 1.
                     options.writeMetadata = v[0];
                     return metadataFormOf(v[0]).has_value();
                 });
    addStreetPictureOptions(table, options);
    table.flag("--objects-only", operatorOverlay, false,
               "no zone, tripwire, tracks, camera name or clock: the objects\n"
               "and the motion grid alone");
    return runCommandLine("kxdemo", table, argc, argv,
                          [&] { return runDemo(options, operatorOverlay); });
}
