/*
 * Draws a recorded frame into an image in device memory and copies the pixels back to ordinary
 * memory, with no window involved. The constructor builds the image, its framebuffer and the
 * read-back buffer for one fixed size. Drawing and reading back are separate submissions, each
 * waited for, so the pixels are read by the CPU after the copy has ended. What links the two is
 * the image's layout: the render pass leaves the one the copy names, so a draw has to come before
 * the first read-back.
 */
#include "offscreen_target.h"

#include <cstring>

namespace {

constexpr vk::Format kFormat = vk::Format::eR8G8B8A8Unorm;

}  // namespace

OffscreenTarget::OffscreenTarget(const VulkanDevice& device, int width, int height)
    : device_(device),
      width_(width),
      height_(height),
      renderer_(device, kFormat, vk::ImageLayout::eTransferSrcOptimal) {
    // Checked before the casts below, which would turn a negative size into a huge unsigned
    // extent.
    if (width <= 0 || height <= 0)
        throw VulkanError("an image of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels cannot be drawn");
    const vk::raii::Device& d = device_.device();
    const vk::Extent3D extent(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1);
    image_ = vk::raii::Image(
        d, vk::ImageCreateInfo(
               {}, vk::ImageType::e2D, kFormat, extent, 1, 1, vk::SampleCountFlagBits::e1,
               vk::ImageTiling::eOptimal,
               vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransferSrc));
    memory_ = device_.boundMemory(image_);
    view_ = vk::raii::ImageView(
        d, vk::ImageViewCreateInfo({}, *image_, vk::ImageViewType::e2D, kFormat, {},
                                   {vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1}));
    const vk::ImageView attachments[] = {*view_};
    framebuffer_ =
        vk::raii::Framebuffer(d, vk::FramebufferCreateInfo({}, *renderer_.renderPass(), attachments,
                                                           extent.width, extent.height, 1));
    // Four bytes a texel. The width is widened to 64 bits before multiplying; 640 x 360 gives
    // 921600 bytes.
    readback_ = device_.hostBuffer(vk::DeviceSize(width) * height * 4,
                                   vk::BufferUsageFlagBits::eTransferDst);
}

void OffscreenTarget::draw(const KX_FRAME_VIEW& view, const std::array<float, 4>& clear) {
    // The framebuffer never changes size, so a view recorded for another area is refused before
    // anything is submitted.
    if (view.areaWidth != width_ || view.areaHeight != height_)
        throw VulkanError("a frame recorded for " + std::to_string(view.areaWidth) + " x " +
                          std::to_string(view.areaHeight) + " pixels drawn into an image of " +
                          std::to_string(width_) + " x " + std::to_string(height_));
    // The clear colour premultiplied, as the blending takes what lies below.
    const vk::ClearValue background(vk::ClearColorValue(std::array<float, 4>{
        clear[0] * clear[3], clear[1] * clear[3], clear[2] * clear[3], clear[3]}));
    device_.submitAndWait([&](const vk::raii::CommandBuffer& commands) {
        // Must stay ahead of beginRenderPass, since Vulkan allows no copy commands inside a render
        // pass. The wait that ended the previous submission meets upload's demand that earlier
        // commands have completed.
        renderer_.upload(commands, view);
        commands.beginRenderPass(vk::RenderPassBeginInfo(*renderer_.renderPass(), *framebuffer_,
                                                         vk::Rect2D({0, 0}, extent()), background),
                                 vk::SubpassContents::eInline);
        renderer_.draw(commands, view);
        commands.endRenderPass();
    });
}

// The render pass leaves the image ready to be copied from (its final layout).
std::vector<uint8_t> OffscreenTarget::readBack() const {
    device_.submitAndWait([&](const vk::raii::CommandBuffer& commands) {
        // A row length and image height of 0 mean tightly packed rows, so each takes width * 4
        // bytes with no padding.
        const vk::BufferImageCopy region(0, 0, 0, {vk::ImageAspectFlagBits::eColor, 0, 0, 1},
                                         {0, 0, 0}, vk::Extent3D(extent(), 1));
        commands.copyImageToBuffer(*image_, vk::ImageLayout::eTransferSrcOptimal, *readback_.buffer,
                                   region);
        // The fence wait alone does not make the copied bytes visible to the CPU; this barrier
        // does, and the memcpy below relies on it.
        const vk::BufferMemoryBarrier toHost(
            vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead,
            VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, *readback_.buffer, 0, VK_WHOLE_SIZE);
        commands.pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
                                 vk::PipelineStageFlagBits::eHost, {}, nullptr, toHost, nullptr);
    });
    std::vector<uint8_t> pixels(static_cast<size_t>(readback_.size));
    std::memcpy(pixels.data(), readback_.mapped, pixels.size());
    return pixels;
}
