#pragma once

// Draws a kestrix recorded frame (KX_FRAME_VIEW) with one pipeline: the view's vertices and
// indices in two host buffers, each glyph page a texture uploaded only when its generation is not
// the one held, a scissor a command from its clip rectangle, premultiplied "over" blending.

#include "vulkan_device.h"

#include <kestrix.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

class FrameRenderer {
public:
    // Draws into colour attachments of `format`, left in `finalLayout` after the render pass.
    FrameRenderer(const VulkanDevice& device, vk::Format format, vk::ImageLayout finalLayout);

    const vk::raii::RenderPass& renderPass() const { return renderPass_; }

    // Outside a render pass: the pages whose generation changed are copied in, and the view's
    // vertices and indices written. The commands of the previous frame must have completed.
    void upload(const vk::raii::CommandBuffer& commands, const KX_FRAME_VIEW& view);
    // Inside a render pass over an area of the view's size.
    void draw(const vk::raii::CommandBuffer& commands, const KX_FRAME_VIEW& view) const;

    // Pages copied into textures so far.
    uint64_t pageUploads() const { return pageUploads_; }

private:
    struct PageTexture {
        vk::raii::Image image{nullptr};
        vk::raii::DeviceMemory memory{nullptr};
        vk::raii::ImageView view{nullptr};
        vk::raii::DescriptorSet set{nullptr};
        uint32_t width = 0, height = 0, channels = 0;
        uint64_t generation = 0;
        uint32_t lastListed = 0;  // the view sequence that last listed the page
    };

    void makePipeline(vk::Format format, vk::ImageLayout finalLayout);
    void makeBlankPage(const vk::raii::CommandBuffer& commands);
    void uploadPage(const vk::raii::CommandBuffer& commands, const KX_FRAME_PAGE& page,
                    PageTexture& texture);
    void makeTexture(PageTexture& texture, const KX_FRAME_PAGE& page);
    vk::raii::DescriptorSet newSet();
    void dropPagesUnlistedSince(uint32_t sequence);
    void writeGeometry(const KX_FRAME_VIEW& view);
    vk::DescriptorSet setOf(uint32_t page) const;

    const VulkanDevice& device_;
    vk::raii::RenderPass renderPass_{nullptr};
    vk::raii::DescriptorSetLayout setLayout_{nullptr};
    vk::raii::PipelineLayout pipelineLayout_{nullptr};
    vk::raii::Pipeline pipeline_{nullptr};
    vk::raii::Sampler sampler_{nullptr};
    std::vector<vk::raii::DescriptorPool> pools_;
    uint32_t poolRoom_ = 0;  // sets the newest pool can still give

    // Page 0, "no page": one texel of coverage 1 and no outline.
    PageTexture blank_;
    std::unordered_map<uint32_t, PageTexture> pages_;
    std::vector<HostBuffer> staging_;  // this frame's page copies, kept until it has run
    uint64_t pageUploads_ = 0;

    HostBuffer vertices_;
    HostBuffer indices_;
};
