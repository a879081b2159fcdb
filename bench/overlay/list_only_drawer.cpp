/*
 * Records a port's frame without submitting it, by lending the port's unit a list-only drawer and
 * taking the recorded list before the original drawer returns.
 */
#include "list_only_drawer.h"

#include "overlay_port.h"

#include "registry/kx_data.h"
#include "unit/kx_data_unit.h"

#include <GL/gl.h>

namespace {

// GL_TEXTURE_RECTANGLE, which SetupDrawer turns off and CleanDrawer on again for the host.
constexpr GLenum kTextureRectangle = 0x84F5;

}  // namespace

void ListOnlyDrawer::CleanDrawer() { glEnable(kTextureRectangle); }

ListOnlyPort::ListOnlyPort(const OverlayPort& port) : port_(port) {
    unit_ = CKXData::instance()->getUnit(port.port());
    if (unit_ != nullptr) original_ = unit_->swapDrawer(&drawer_);
}

ListOnlyPort::~ListOnlyPort() {
    if (unit_ == nullptr) return;
    // The unit must let go of drawer_ before this object's members are destroyed, and release()
    // follows the last use of unit_.
    unit_->swapDrawer(original_);
    unit_->release();
}

void ListOnlyPort::draw(const GlWindow& window) const { port_.draw(window); }

CKXDrawList recordDrawList(const OverlayPort& port, const GlWindow& window) {
    ListOnlyPort listOnly(port);
    if (!listOnly.ok()) return {};
    listOnly.draw(window);
    return listOnly.drawer().recorded();
}
