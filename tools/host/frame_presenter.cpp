#include "frame_presenter.h"

bool FramePresenter::present(bool last) {
    const int64_t frame = player_.frameNumber();
    const uint32_t pts = clock_.stamp(player_.presentationTime());
    feed_.show(frame);
    const bool inSequence = o_.pngEvery > 0 && frame % o_.pngEvery == 0 && frame != lastSaved_;
    const bool final = last && !o_.pngFile.empty();
    // A player never waits for analytics; a saved picture does, so that it can be compared.
    if (inSequence || final) feed_.waitSettled(frame);

    surface_.drawVideo(player_);
    // mpv's bars change with the surface's size: the port follows them.
    videoRect_.follow(port_, player_.pictureRect());
    surface_.drawOverlay(port_, pts, static_cast<uint32_t>(frame));
    bool ok = true;
    if (inSequence) {
        ok = savePicture(surface_.readPixels(), sequenceName(o_.pngDir, frame), program_);
        lastSaved_ = frame;
    }
    if (final && ok) ok = savePicture(surface_.readPixels(), o_.pngFile, program_);
    surface_.present();
    player_.reportSwap();
    shownFrame_ = frame;
    return ok;
}
