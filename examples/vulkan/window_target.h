#pragma once

// A recorded frame drawn into a window's swapchain and presented, one frame in flight.

#include "frame_renderer.h"

#include <array>
#include <vector>

class WindowTarget {
public:
    // The device must have been made with the window's surface.
    WindowTarget(const VulkanDevice& device, vk::Extent2D size);
    ~WindowTarget();
    WindowTarget(const WindowTarget&) = delete;
    WindowTarget& operator=(const WindowTarget&) = delete;

    // Draws the view over a clear colour and presents it; false when the swapchain no longer
    // fits the window and the frame was not shown: resize(), record again, and retry.
    bool present(const KX_FRAME_VIEW& view, const std::array<float, 4>& clear);
    void resize(vk::Extent2D size);
    vk::Extent2D extent() const { return extent_; }

private:
    void makeSwapchain(vk::Extent2D size);

    const VulkanDevice& device_;
    vk::SurfaceFormatKHR format_;
    FrameRenderer renderer_;
    vk::Extent2D extent_;
    vk::raii::SwapchainKHR swapchain_{nullptr};
    std::vector<vk::raii::ImageView> views_;
    std::vector<vk::raii::Framebuffer> framebuffers_;
    vk::raii::CommandBuffer commands_{nullptr};
    vk::raii::Semaphore acquired_{nullptr};
    vk::raii::Semaphore drawn_{nullptr};
    vk::raii::Fence done_{nullptr};
};
