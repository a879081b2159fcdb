/*
 * Holds what the host tools share around a library port: opening and closing it, passing the
 * options on to it, and saving pictures. A PortSession keeps the port for its lifetime, and
 * configurePort then applies the settings. Line and label options that were not given cause no
 * call, so the library's defaults stand.
 */
#include "host_session.h"

#include "host_window.h"

#include "kestrix.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

PortSession::PortSession(int port) : port_(port), open_(KX_Open(port) == 1) {}

PortSession::~PortSession() {
    if (open_) KX_Close(port_);
    // Runs even when the open failed, and after the close when it succeeded.
    KX_Cleanup();
}

void configurePort(int port, const DemoOptions& o) {
    KX_SetEnable(port, KX_DATATYPE_INTL, 1);
    KX_SetEnable(port, KX_DATATYPE_MOTION, o.motion ? 1 : 0);
    const struct {
        bool shown;
        int classId;
    } classes[] = {{o.faces, INTL_CLASS_FACE},
                   {o.vehicles, INTL_CLASS_TRAFFIC},
                   {o.bodies, INTL_CLASS_BODY},
                   {o.goods, INTL_CLASS_GOODS}};
    // The whole data type was switched on above; this takes single classes out again.
    for (const auto& c : classes)
        if (!c.shown) KX_SetEnableEx(port, KX_DATATYPE_INTL, c.classId, 0);
    for (int type : {KX_DATATYPE_INTL, KX_DATATYPE_MOTION}) {
        if (o.lineType) KX_SetShapeLineType(port, type, *o.lineType);
        if (o.lineWidth) KX_SetShapeLineWidth(port, type, *o.lineWidth);
    }
    if (o.interpolate) {
        KX_TRACKING tracking = {sizeof tracking, KX_TRACK_INTERPOLATE, 0};
        KX_Ioctl(port, KX_IOCTL_SET_TRACKING, &tracking, sizeof tracking);
    }
    if (o.labelStyle) setLabelStyle(port, *o.labelStyle);
}

int setLabelStyle(int port, uint32_t flags, std::optional<uint8_t> plateAlpha) {
    KX_LABEL_STYLE style = {};
    style.size = sizeof style;
    // Read first, so that the library's own plate alpha stays unless one is given.
    const int read = KX_Ioctl(port, KX_IOCTL_GET_LABEL_STYLE, &style, sizeof style);
    if (read != 0) return read;
    style.flags = flags;
    if (plateAlpha) style.plateAlpha = *plateAlpha;
    return KX_Ioctl(port, KX_IOCTL_SET_LABEL_STYLE, &style, sizeof style);
}

// Never less than the report interval, so the next report lies within the lead: with one every 10
// frames the lead is 10, and frame 13 is covered by the report at 20. An interval of 1 gives 3.
int analysisLead(const DemoOptions& o) { return std::max(3, o.analysisEvery); }

// An existing path counts as success, so a rerun can reuse its directory. Missing parents are not
// created.
bool makeDirectory(const std::string& path, const char* program) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "%s: cannot create %s: %s\n", program, path.c_str(), std::strerror(errno));
    return false;
}

bool savePicture(const kxpng::Image& picture, const std::string& path, const char* program) {
    std::string error;
    if (kxpng::writePng(path, picture, &error)) return true;
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return false;
}

bool savePicture(HostWindow& window, const std::string& path, const char* program) {
    return savePicture(window.readPixels(), path, program);
}

std::string sequenceName(const std::string& dir, int64_t frame) {
    char name[40];
    // Padding to six digits keeps names in frame order up to 999999: frame 42 becomes
    // /frame-000042.png. The buffer holds any 64-bit number.
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
    return dir + name;
}
