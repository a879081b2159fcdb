#pragma once

#include <cstdint>

class FTFont;

// A font of the given pixel size from the library's copy of the font file, set up as all its
// text is drawn: Unicode character map, the size at 72 dpi, depth 10, no outset. The recording
// font, or FTGL's stock FTTextureFont when asked for; each holds the file's bytes while it lives.
// Null when the file cannot be read, the size is not positive or the face refuses it. The
// default file is read at the first font made from it. Call under textLock().
FTFont* makeTextFont(int32_t pixelSize, bool stockTextureFont);

// The face every font is made from, read again at the next font; null restores the build's
// KESTRIX_FONT_PATH. For tests of a missing or unusable file; set it only while no text is drawn.
void setTextFontPath(const char* path);
// The path of the file in use, for warnings: valid while the caller holds a font set or the
// text lock, which a change of file waits for before letting the old path go.
const char* textFontPath();

// A host's font file for all text (KX_IOCTL_SET_FONT), null for the default. The file is read
// whole once, with no lock held and never waiting (a regular file only, at most 256 MiB), and a
// face made of it to check it: false, and nothing changes, when none can be used. Fonts are made
// from that copy from then on. Fonts made from the file used so far go as their frames end.
// Takes textLock() itself.
bool chooseTextFontFile(const char* path);

// When the default file cannot be opened, fonts come from a face with CJK coverage that
// fontconfig finds, named once in a warning; with none, no text is drawn, also with a warning.
// Tests make the default a missing file to see it; null restores the build's.
void setDefaultTextFontPathForTests(const char* path);

