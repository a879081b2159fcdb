#pragma once

// A recorded frame drawn into an image of the device's own and read back: the headless host.

#include "frame_renderer.h"

#include <array>
#include <cstdint>
#include <vector>

class OffscreenTarget {
public:
    OffscreenTarget(const VulkanDevice& device, int width, int height);

    // The view over a clear colour (straight RGBA, 0..1), drawn and waited for; RGBA bytes, rows
    // from the top down. The view's area must be the target's size.
    std::vector<uint8_t> render(const KX_FRAME_VIEW& view, const std::array<float, 4>& clear);

    const FrameRenderer& renderer() const { return renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    const VulkanDevice& device_;
    int width_, height_;
    FrameRenderer renderer_;
    vk::raii::Image image_{nullptr};
    vk::raii::DeviceMemory memory_{nullptr};
    vk::raii::ImageView view_{nullptr};
    vk::raii::Framebuffer framebuffer_{nullptr};
    HostBuffer readback_;
};
