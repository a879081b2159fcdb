/*
 * Shows one recorded frame at a time in a window, drawing it into a swapchain image over a clear
 * colour. The constructor picks a surface format, builds the renderer for it and then the
 * swapchain, with a view and a framebuffer for each image. present() waits for the previous
 * frame's fence, acquires an image, records, submits and presents; when it returns false, resize()
 * rebuilds the swapchain after idling the device. All frames share one command buffer, one fence
 * and one pair of semaphores, so nothing may be recorded before that fence wait.
 */
#include "window_target.h"

#include <algorithm>

namespace {

// A UNORM format: the blending then runs on the stored values, as in the OpenGL path's default
// framebuffer, not on linearised ones.
vk::SurfaceFormatKHR pickFormat(const VulkanDevice& device) {
    const std::vector<vk::SurfaceFormatKHR> formats =
        device.physical().getSurfaceFormatsKHR(*device.surface());
    // The wanted formats form the outer loop, so BGRA wins over RGBA in whatever order the surface
    // lists them. The colour space is the one paired with the first match.
    for (vk::Format wanted : {vk::Format::eB8G8R8A8Unorm, vk::Format::eR8G8B8A8Unorm})
        for (const vk::SurfaceFormatKHR& f : formats)
            if (f.format == wanted) return f;
    throw VulkanError("the window's surface offers no 8-bit UNORM format");
}

vk::raii::CommandBuffer oneCommandBuffer(const VulkanDevice& device) {
    vk::raii::CommandBuffers buffers(
        device.device(),
        vk::CommandBufferAllocateInfo(*device.commandPool(), vk::CommandBufferLevel::ePrimary, 1));
    return std::move(buffers.front());
}

}  // namespace

// Members are initialised in the order the class declares them, so format_ must stay declared
// before renderer_, which reads it. The fence starts signalled because the first present() waits
// on it before anything was submitted.
WindowTarget::WindowTarget(const VulkanDevice& device, vk::Extent2D size)
    : device_(device),
      format_(pickFormat(device)),
      renderer_(device, format_.format, vk::ImageLayout::ePresentSrcKHR),
      commands_(oneCommandBuffer(device)),
      acquired_(device.device(), vk::SemaphoreCreateInfo()),
      drawn_(device.device(), vk::SemaphoreCreateInfo()),
      done_(device.device(), vk::FenceCreateInfo(vk::FenceCreateFlagBits::eSignaled)) {
    makeSwapchain(size);
}

// The members are destroyed after this body, and the last frame may still be using them on the
// queue until the device is idle.
WindowTarget::~WindowTarget() { device_.device().waitIdle(); }

void WindowTarget::makeSwapchain(vk::Extent2D size) {
    const vk::SurfaceCapabilitiesKHR caps =
        device_.physical().getSurfaceCapabilitiesKHR(*device_.surface());
    // A current width of UINT32_MAX means that the surface takes its size from the swapchain, so
    // the caller's size counts only then, clamped: 5000 against a maximum of 4096 gives 4096.
    extent_ =
        caps.currentExtent.width != UINT32_MAX
            ? caps.currentExtent
            : vk::Extent2D(
                  std::clamp(size.width, caps.minImageExtent.width, caps.maxImageExtent.width),
                  std::clamp(size.height, caps.minImageExtent.height, caps.maxImageExtent.height));
    // One image above the minimum, within the limit, where a maximum of 0 means no limit: minimum
    // 2 gives 3 with maximum 0, but 2 with maximum 2.
    uint32_t images = caps.minImageCount + 1;
    if (caps.maxImageCount > 0) images = std::min(images, caps.maxImageCount);
    // Framebuffers refer to the views and the views to the old swapchain's images, so they are
    // destroyed in this order, before the swapchain is replaced.
    framebuffers_.clear();
    views_.clear();
    const vk::SwapchainCreateInfoKHR info(
        {}, *device_.surface(), images, format_.format, format_.colorSpace, extent_, 1,
        vk::ImageUsageFlagBits::eColorAttachment, vk::SharingMode::eExclusive, {},
        caps.currentTransform, vk::CompositeAlphaFlagBitsKHR::eOpaque, vk::PresentModeKHR::eFifo,
        VK_TRUE, *swapchain_);
    // The info names the old swapchain as the one being replaced (a null handle the first time),
    // so it must live until the new one exists; the assignment then destroys it.
    swapchain_ = vk::raii::SwapchainKHR(device_.device(), info);
    for (VkImage image : swapchain_.getImages()) {
        views_.emplace_back(
            device_.device(),
            vk::ImageViewCreateInfo({}, image, vk::ImageViewType::e2D, format_.format, {},
                                    {vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1}));
        const vk::ImageView attachments[] = {*views_.back()};
        framebuffers_.emplace_back(
            device_.device(), vk::FramebufferCreateInfo({}, *renderer_.renderPass(), attachments,
                                                        extent_.width, extent_.height, 1));
    }
}

void WindowTarget::resize(vk::Extent2D size) {
    // makeSwapchain destroys framebuffers and views that a submitted frame may still be using.
    device_.device().waitIdle();
    makeSwapchain(size);
}

bool WindowTarget::present(const KX_FRAME_VIEW& view, const std::array<float, 4>& clear) {
    // Compared before anything is waited for or acquired, so this refusal leaves no state to undo.
    if (static_cast<uint32_t>(view.areaWidth) != extent_.width ||
        static_cast<uint32_t>(view.areaHeight) != extent_.height)
        return false;
    const vk::raii::Device& d = device_.device();
    // This wait also covers acquired_: once the last submission is done, its wait on that
    // semaphore is over and the semaphore can be used for the next acquire.
    if (d.waitForFences(*done_, VK_TRUE, UINT64_MAX) != vk::Result::eSuccess)
        throw VulkanError("the Vulkan device " + device_.name() + " did not finish a frame");
    uint32_t index = 0;
    try {
        const auto acquired = swapchain_.acquireNextImage(UINT64_MAX, *acquired_);
        index = acquired.second;
    } catch (const vk::OutOfDateKHRError&) {
        return false;
    }
    // Reset only once an image is acquired. The early return above leaves the fence signalled; a
    // reset with no submit after it would make the next present() wait for ever.
    d.resetFences(*done_);
    commands_.reset();
    commands_.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    renderer_.upload(commands_, view);
    // The colour is multiplied by its alpha: {1, 0.5, 0, 0.5} clears to {0.5, 0.25, 0, 0.5}.
    const vk::ClearValue background(vk::ClearColorValue(std::array<float, 4>{
        clear[0] * clear[3], clear[1] * clear[3], clear[2] * clear[3], clear[3]}));
    commands_.beginRenderPass(
        vk::RenderPassBeginInfo(*renderer_.renderPass(), *framebuffers_[index],
                                vk::Rect2D({0, 0}, extent_), background),
        vk::SubpassContents::eInline);
    renderer_.draw(commands_, view);
    commands_.endRenderPass();
    commands_.end();
    // Only writing colour has to wait for the acquired image; earlier stages may run before it is
    // available.
    const vk::PipelineStageFlags waitStage = vk::PipelineStageFlagBits::eColorAttachmentOutput;
    const vk::CommandBuffer raw = *commands_;
    const vk::Semaphore waitFor = *acquired_, signal = *drawn_;
    device_.queue().submit(vk::SubmitInfo(waitFor, waitStage, raw, signal), *done_);
    const vk::SwapchainKHR swapchain = *swapchain_;
    try {
        // Suboptimal still shows the frame; the host's size check resizes before the next.
        (void)device_.queue().presentKHR(vk::PresentInfoKHR(signal, swapchain, index));
    } catch (const vk::OutOfDateKHRError&) {
        // The work is already submitted and will signal the fence, so the next present() can wait
        // as usual.
        return false;
    }
    return true;
}
