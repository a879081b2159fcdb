#pragma once

// A recorded frame drawn into an image of the device's own and read back: the headless host.

#include "frame_renderer.h"

#include <array>
#include <cstdint>
#include <vector>

class OffscreenTarget {
public:
    OffscreenTarget(const VulkanDevice& device, int width, int height);

    // The view over a clear colour (straight RGBA, 0..1), drawn and waited for. The view's area
    // must be the target's size.
    void draw(const KX_FRAME_VIEW& view, const std::array<float, 4>& clear);
    // The image as the last draw left it: RGBA bytes, rows from the top down.
    std::vector<uint8_t> readBack() const;
    // Both.
    std::vector<uint8_t> render(const KX_FRAME_VIEW& view, const std::array<float, 4>& clear) {
        draw(view, clear);
        return readBack();
    }

    const FrameRenderer& renderer() const { return renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    vk::Extent2D extent() const {
        return {static_cast<uint32_t>(width_), static_cast<uint32_t>(height_)};
    }

    const VulkanDevice& device_;
    int width_, height_;
    FrameRenderer renderer_;
    vk::raii::Image image_{nullptr};
    vk::raii::DeviceMemory memory_{nullptr};
    vk::raii::ImageView view_{nullptr};
    vk::raii::Framebuffer framebuffer_{nullptr};
    HostBuffer readback_;
};
