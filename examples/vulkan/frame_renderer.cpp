/*
 * Draws a recorded view with Vulkan: glyph pages become sampled textures, and the view's triangles
 * go through one pipeline that blends premultiplied "over". upload() records the page copies and
 * fills the vertex and index buffers, then draw() records the commands that read them, so upload()
 * comes first for each view. The copies have to be recorded outside a render pass and the draws
 * inside one, which draw() leaves to its caller to begin. Textures persist between views and are
 * keyed by page id, with a page copied again only when its generation changes. Staging, geometry
 * and textures are reused or replaced in place, so the GPU must have finished the previous frame
 * before the next upload().
 */
#include "frame_renderer.h"

#include "overlay_frag.h"
#include "overlay_vert.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A page no view has listed for this many records is dropped (the glyph atlas let it go).
constexpr uint32_t kPageKeep = 64;
// Each set holds one combined image sampler, so this number serves as both the set count and the
// descriptor count of a pool.
constexpr uint32_t kSetsPerPool = 64;

// The size is in bytes although the code is an array of 32-bit words, as Vulkan expects; callers
// pass sizeof of the array itself, which would be wrong for a pointer.
vk::raii::ShaderModule shaderModule(const vk::raii::Device& device, const uint32_t* code,
                                    size_t bytes) {
    return vk::raii::ShaderModule(device, vk::ShaderModuleCreateInfo({}, bytes, code));
}

// The texel size must match the tightly packed bytes uploadPage copies: two bytes for two
// channels, otherwise one.
vk::Format pageFormat(uint32_t channels) {
    return channels == 2 ? vk::Format::eR8G8Unorm : vk::Format::eR8Unorm;
}

// A page of one channel reads its outline (green) as zero, whatever the device's default.
vk::ComponentMapping pageSwizzle(uint32_t channels) {
    const vk::ComponentSwizzle green =
        channels == 2 ? vk::ComponentSwizzle::eG : vk::ComponentSwizzle::eZero;
    return {vk::ComponentSwizzle::eR, green, vk::ComponentSwizzle::eZero,
            vk::ComponentSwizzle::eOne};
}

// Covers the one mip level and one layer that makeTexture creates, with no change of queue family.
// The access masks and stages say which earlier writes must be visible to which later reads.
void transition(const vk::raii::CommandBuffer& commands, vk::Image image, vk::ImageLayout from,
                vk::ImageLayout to, vk::AccessFlags fromAccess, vk::AccessFlags toAccess,
                vk::PipelineStageFlags fromStage, vk::PipelineStageFlags toStage) {
    const vk::ImageMemoryBarrier barrier(fromAccess, toAccess, from, to, VK_QUEUE_FAMILY_IGNORED,
                                         VK_QUEUE_FAMILY_IGNORED, image,
                                         {vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1});
    commands.pipelineBarrier(fromStage, toStage, {}, nullptr, nullptr, barrier);
}

// The clip is glScissor's, y up; Vulkan's scissor runs from the top and may not leave the area.
vk::Rect2D scissorOf(const KX_FRAME_COMMAND& c, int32_t areaWidth, int32_t areaHeight) {
    // With an area 360 high, clipY 300 and clipHeight 100, top is -40; the rows are then cut to 0
    // .. 60, giving an offset of 0 and a height of 60.
    const int32_t top = areaHeight - c.clipY - c.clipHeight;
    const int32_t x0 = std::max(c.clipX, 0), y0 = std::max(top, 0);
    const int32_t x1 = std::min(c.clipX + c.clipWidth, areaWidth);
    const int32_t y1 = std::min(top + c.clipHeight, areaHeight);
    // A clip wholly outside the area would give a negative extent, which becomes huge once
    // unsigned; it is held at 0 and draw() skips it.
    return vk::Rect2D({x0, y0}, {static_cast<uint32_t>(std::max(x1 - x0, 0)),
                                 static_cast<uint32_t>(std::max(y1 - y0, 0))});
}

// Doubles from 4096, so a slowly growing frame does not need a new buffer each time: 4096 bytes
// stay 4096, 10000 become 16384.
vk::DeviceSize grownSize(vk::DeviceSize needed) {
    vk::DeviceSize size = 4096;
    while (size < needed) size *= 2;
    return size;
}

}  // namespace

// Order matters here: the pipeline needs the pipeline layout, and the blank page needs the set
// layout and the sampler for its descriptor set.
FrameRenderer::FrameRenderer(const VulkanDevice& device, vk::Format format,
                             vk::ImageLayout finalLayout)
    : device_(device) {
    const vk::raii::Device& d = device_.device();
    const vk::DescriptorSetLayoutBinding page(0, vk::DescriptorType::eCombinedImageSampler, 1,
                                              vk::ShaderStageFlagBits::eFragment);
    setLayout_ = vk::raii::DescriptorSetLayout(d, vk::DescriptorSetLayoutCreateInfo({}, page));
    // Two floats, the area's width and height, which draw() pushes to the vertex stage before its
    // first draw.
    const vk::PushConstantRange area(vk::ShaderStageFlagBits::eVertex, 0, 2 * sizeof(float));
    const vk::DescriptorSetLayout layouts[] = {*setLayout_};
    pipelineLayout_ = vk::raii::PipelineLayout(d, vk::PipelineLayoutCreateInfo({}, layouts, area));
    // Bilinear and clamped to the edge, as the OpenGL path samples its page textures.
    sampler_ = vk::raii::Sampler(
        d, vk::SamplerCreateInfo(
               {}, vk::Filter::eLinear, vk::Filter::eLinear, vk::SamplerMipmapMode::eNearest,
               vk::SamplerAddressMode::eClampToEdge, vk::SamplerAddressMode::eClampToEdge,
               vk::SamplerAddressMode::eClampToEdge, 0.0f, VK_FALSE, 1.0f, VK_FALSE,
               vk::CompareOp::eNever, 0.0f, 0.0f));
    makePipeline(format, finalLayout);
    device_.submitAndWait([this](const vk::raii::CommandBuffer& c) { makeBlankPage(c); });
    // The blank page's copy has been waited for, so its staging buffer can go. The count restarts
    // at 0 so that it covers only pages that come from views.
    staging_.clear();
    pageUploads_ = 0;
}

void FrameRenderer::makePipeline(vk::Format format, vk::ImageLayout finalLayout) {
    const vk::raii::Device& d = device_.device();
    // The target is cleared on load and its old contents are discarded (layout undefined), so
    // nothing drawn earlier shows through; the pass leaves the image in the layout the constructor
    // was given.
    const vk::AttachmentDescription colour(
        {}, format, vk::SampleCountFlagBits::e1, vk::AttachmentLoadOp::eClear,
        vk::AttachmentStoreOp::eStore, vk::AttachmentLoadOp::eDontCare,
        vk::AttachmentStoreOp::eDontCare, vk::ImageLayout::eUndefined, finalLayout);
    const vk::AttachmentReference target(0, vk::ImageLayout::eColorAttachmentOptimal);
    const vk::SubpassDescription subpass({}, vk::PipelineBindPoint::eGraphics, {}, target);
    // The copies of the frame's pages finish before any fragment samples them.
    const vk::SubpassDependency afterCopies(
        VK_SUBPASS_EXTERNAL, 0,
        vk::PipelineStageFlagBits::eTransfer | vk::PipelineStageFlagBits::eColorAttachmentOutput,
        vk::PipelineStageFlagBits::eFragmentShader |
            vk::PipelineStageFlagBits::eColorAttachmentOutput,
        vk::AccessFlagBits::eTransferWrite,
        vk::AccessFlagBits::eShaderRead | vk::AccessFlagBits::eColorAttachmentWrite);
    renderPass_ =
        vk::raii::RenderPass(d, vk::RenderPassCreateInfo({}, colour, subpass, afterCopies));

    // The modules are needed only while the pipeline is being created, so they may be destroyed
    // when this method returns.
    const vk::raii::ShaderModule vertex = shaderModule(d, kOverlayVert, sizeof kOverlayVert);
    const vk::raii::ShaderModule fragment = shaderModule(d, kOverlayFrag, sizeof kOverlayFrag);
    const std::array<vk::PipelineShaderStageCreateInfo, 2> stages = {
        vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eVertex, *vertex, "main"),
        vk::PipelineShaderStageCreateInfo({}, vk::ShaderStageFlagBits::eFragment, *fragment,
                                          "main")};

    // The view's vertices are fed to the shader as they are, without repacking. Each attribute
    // starts at its first member and reads on from there, so x and y, u and v, and r, g, b and a
    // must stay adjacent floats in KX_FRAME_VERTEX.
    const vk::VertexInputBindingDescription binding(0, sizeof(KX_FRAME_VERTEX));
    const std::array<vk::VertexInputAttributeDescription, 4> attributes = {
        vk::VertexInputAttributeDescription(0, 0, vk::Format::eR32G32Sfloat,
                                            offsetof(KX_FRAME_VERTEX, x)),
        vk::VertexInputAttributeDescription(1, 0, vk::Format::eR32G32Sfloat,
                                            offsetof(KX_FRAME_VERTEX, u)),
        vk::VertexInputAttributeDescription(2, 0, vk::Format::eR32G32B32A32Sfloat,
                                            offsetof(KX_FRAME_VERTEX, r)),
        vk::VertexInputAttributeDescription(3, 0, vk::Format::eR32Sfloat,
                                            offsetof(KX_FRAME_VERTEX, outlineGrey))};
    const vk::PipelineVertexInputStateCreateInfo input({}, binding, attributes);
    const vk::PipelineInputAssemblyStateCreateInfo assembly({},
                                                            vk::PrimitiveTopology::eTriangleList);
    // One viewport and one scissor, with null pointers because both are dynamic: the area's size
    // can change without a new pipeline, but draw() has to set both before drawing.
    const vk::PipelineViewportStateCreateInfo viewport({}, 1, nullptr, 1, nullptr);
    // No culling, so triangles are drawn whichever way their corners wind.
    const vk::PipelineRasterizationStateCreateInfo raster(
        {}, VK_FALSE, VK_FALSE, vk::PolygonMode::eFill, vk::CullModeFlagBits::eNone,
        vk::FrontFace::eCounterClockwise, VK_FALSE, 0, 0, 0, 1.0f);
    const vk::PipelineMultisampleStateCreateInfo multisample({}, vk::SampleCountFlagBits::e1);
    // Premultiplied "over", colour and alpha alike: an opaque target stays opaque.
    const vk::PipelineColorBlendAttachmentState over(
        VK_TRUE, vk::BlendFactor::eOne, vk::BlendFactor::eOneMinusSrcAlpha, vk::BlendOp::eAdd,
        vk::BlendFactor::eOne, vk::BlendFactor::eOneMinusSrcAlpha, vk::BlendOp::eAdd,
        vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
            vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA);
    const vk::PipelineColorBlendStateCreateInfo blend({}, VK_FALSE, vk::LogicOp::eCopy, over);
    const std::array<vk::DynamicState, 2> dynamic = {vk::DynamicState::eViewport,
                                                     vk::DynamicState::eScissor};
    const vk::PipelineDynamicStateCreateInfo dynamicState({}, dynamic);
    const vk::GraphicsPipelineCreateInfo info({}, stages, &input, &assembly, nullptr, &viewport,
                                              &raster, &multisample, nullptr, &blend, &dynamicState,
                                              *pipelineLayout_, *renderPass_, 0);
    pipeline_ = vk::raii::Pipeline(d, nullptr, info);
}

// Page 0 means no page, yet the pipeline always samples one. This single texel has full glyph
// coverage (255) and no outline (0), so untextured triangles can share the pipeline with glyphs.
void FrameRenderer::makeBlankPage(const vk::raii::CommandBuffer& commands) {
    static const uint8_t texel[2] = {255, 0};
    KX_FRAME_PAGE blank{};
    blank.width = 1, blank.height = 1, blank.channels = 2, blank.pixels = texel;
    uploadPage(commands, blank, blank_);
}

vk::raii::DescriptorSet FrameRenderer::newSet() {
    const vk::raii::Device& d = device_.device();
    // Only the newest pool is allocated from; the older ones stay in pools_ because sets taken
    // from them may still be in use.
    if (poolRoom_ == 0) {
        const vk::DescriptorPoolSize size(vk::DescriptorType::eCombinedImageSampler, kSetsPerPool);
        // A raii descriptor set frees itself when destroyed, as when its page is dropped, and
        // Vulkan allows that only for pools created with this flag.
        pools_.emplace_back(
            d, vk::DescriptorPoolCreateInfo(vk::DescriptorPoolCreateFlagBits::eFreeDescriptorSet,
                                            kSetsPerPool, size));
        poolRoom_ = kSetsPerPool;
    }
    const vk::DescriptorSetLayout layouts[] = {*setLayout_};
    vk::raii::DescriptorSets sets(d, vk::DescriptorSetAllocateInfo(*pools_.back(), layouts));
    --poolRoom_;
    return std::move(sets.front());
}

void FrameRenderer::makeTexture(PageTexture& texture, const KX_FRAME_PAGE& page) {
    const vk::raii::Device& d = device_.device();
    // The old view goes before the image it was made from is replaced.
    texture.view = nullptr;
    texture.image = vk::raii::Image(
        d, vk::ImageCreateInfo(
               {}, vk::ImageType::e2D, pageFormat(page.channels),
               vk::Extent3D(page.width, page.height, 1), 1, 1, vk::SampleCountFlagBits::e1,
               vk::ImageTiling::eOptimal,
               vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eTransferDst));
    // Memory must be bound to the image before a view of it can be created. By now the old image
    // is gone, so its memory can be released by this assignment.
    texture.memory = device_.boundMemory(texture.image);
    texture.view = vk::raii::ImageView(
        d, vk::ImageViewCreateInfo({}, *texture.image, vk::ImageViewType::e2D,
                                   pageFormat(page.channels), pageSwizzle(page.channels),
                                   {vk::ImageAspectFlagBits::eColor, 0, 1, 0, 1}));
    // A page that changes size or channels keeps its set; only the descriptor inside is rewritten,
    // and that requires that no pending commands still use the set.
    if (!*texture.set) texture.set = newSet();
    const vk::DescriptorImageInfo image(*sampler_, *texture.view,
                                        vk::ImageLayout::eShaderReadOnlyOptimal);
    d.updateDescriptorSets(vk::WriteDescriptorSet(*texture.set, 0, 0,
                                                  vk::DescriptorType::eCombinedImageSampler, image),
                           nullptr);
    texture.width = page.width, texture.height = page.height, texture.channels = page.channels;
}

// The whole page is written, so what the image held before is discarded (layout undefined).
void FrameRenderer::uploadPage(const vk::raii::CommandBuffer& commands, const KX_FRAME_PAGE& page,
                               PageTexture& texture) {
    if (page.width == 0 || page.height == 0 || page.pixels == nullptr)
        throw VulkanError("page " + std::to_string(page.id) + " has no pixels");
    // A page of the same size and format reuses its image and descriptor set; only its texels are
    // copied again.
    if (!*texture.image || texture.width != page.width || texture.height != page.height ||
        texture.channels != page.channels)
        makeTexture(texture, page);
    const vk::DeviceSize bytes = vk::DeviceSize(page.width) * page.height * page.channels;
    // The copy runs when the commands are executed, not when they are recorded, so the buffer must
    // outlive this call; staging_ keeps it until the next upload() clears the list.
    HostBuffer& staging =
        staging_.emplace_back(device_.hostBuffer(bytes, vk::BufferUsageFlagBits::eTransferSrc));
    std::memcpy(staging.mapped, page.pixels, bytes);
    transition(commands, *texture.image, vk::ImageLayout::eUndefined,
               vk::ImageLayout::eTransferDstOptimal, {}, vk::AccessFlagBits::eTransferWrite,
               vk::PipelineStageFlagBits::eTopOfPipe, vk::PipelineStageFlagBits::eTransfer);
    // Row length and image height of 0 mean the buffer's rows are tightly packed, which matches
    // the plain memcpy above.
    const vk::BufferImageCopy region(0, 0, 0, {vk::ImageAspectFlagBits::eColor, 0, 0, 1}, {0, 0, 0},
                                     vk::Extent3D(page.width, page.height, 1));
    commands.copyBufferToImage(*staging.buffer, *texture.image,
                               vk::ImageLayout::eTransferDstOptimal, region);
    transition(commands, *texture.image, vk::ImageLayout::eTransferDstOptimal,
               vk::ImageLayout::eShaderReadOnlyOptimal, vk::AccessFlagBits::eTransferWrite,
               vk::AccessFlagBits::eShaderRead, vk::PipelineStageFlagBits::eTransfer,
               vk::PipelineStageFlagBits::eFragmentShader);
    // Recorded last: a page that threw for having no pixels keeps its old generation and is tried
    // again at the next upload.
    texture.generation = page.generation;
    ++pageUploads_;
}

void FrameRenderer::dropPagesUnlistedSince(uint32_t sequence) {
    for (auto it = pages_.begin(); it != pages_.end();) {
        // A page last listed at sequence 100 is kept up to 164 and dropped at 165. The difference
        // is unsigned, so it stays right when the sequence wraps past zero.
        if (sequence - it->second.lastListed > kPageKeep)
            it = pages_.erase(it);
        else
            ++it;
    }
}

void FrameRenderer::writeGeometry(const KX_FRAME_VIEW& view) {
    const vk::DeviceSize vertexBytes = vk::DeviceSize(view.vertexCount) * sizeof(KX_FRAME_VERTEX);
    const vk::DeviceSize indexBytes = vk::DeviceSize(view.indexCount) * sizeof(uint32_t);
    // Buffers grow but never shrink; replacing one frees the old buffer at once.
    if (vertexBytes > vertices_.size)
        vertices_ =
            device_.hostBuffer(grownSize(vertexBytes), vk::BufferUsageFlagBits::eVertexBuffer);
    if (indexBytes > indices_.size)
        indices_ = device_.hostBuffer(grownSize(indexBytes), vk::BufferUsageFlagBits::eIndexBuffer);
    // An empty view may have null arrays and no buffer mapped yet, and memcpy may not be given
    // null even for zero bytes.
    if (vertexBytes > 0) std::memcpy(vertices_.mapped, view.vertices, vertexBytes);
    if (indexBytes > 0) std::memcpy(indices_.mapped, view.indices, indexBytes);
}

void FrameRenderer::upload(const vk::raii::CommandBuffer& commands, const KX_FRAME_VIEW& view) {
    staging_.clear();
    for (uint32_t i = 0; i < view.pageCount; ++i) {
        const KX_FRAME_PAGE& page = view.pages[i];
        PageTexture& texture = pages_[page.id];
        // Marked before dropPagesUnlistedSince runs, so a page listed by this view has a
        // difference of 0 and cannot be dropped by it.
        texture.lastListed = view.sequence;
        if (!*texture.image || texture.generation != page.generation)
            uploadPage(commands, page, texture);
    }
    dropPagesUnlistedSince(view.sequence);
    writeGeometry(view);
}

vk::DescriptorSet FrameRenderer::setOf(uint32_t page) const {
    if (page == 0) return *blank_.set;
    const auto it = pages_.find(page);
    // Looked up with find, since operator[] would add an entry with no image or set, and this
    // method is const.
    if (it == pages_.end())
        throw VulkanError("a command samples page " + std::to_string(page) +
                          ", which the view does not list");
    return *it->second.set;
}

void FrameRenderer::draw(const vk::raii::CommandBuffer& commands, const KX_FRAME_VIEW& view) const {
    // Also keeps the buffers from being bound before writeGeometry has had any reason to create
    // them.
    if (view.commandCount == 0 || view.indexCount == 0) return;
    const float width = static_cast<float>(view.areaWidth);
    const float height = static_cast<float>(view.areaHeight);
    commands.bindPipeline(vk::PipelineBindPoint::eGraphics, *pipeline_);
    commands.setViewport(0, vk::Viewport(0, 0, width, height, 0, 1));
    const std::array<float, 2> area = {width, height};
    commands.pushConstants<float>(*pipelineLayout_, vk::ShaderStageFlagBits::eVertex, 0, area);
    commands.bindVertexBuffers(0, *vertices_.buffer, vk::DeviceSize(0));
    commands.bindIndexBuffer(*indices_.buffer, 0, vk::IndexType::eUint32);
    // Commands are drawn in the view's order, which matters because later ones blend over earlier
    // ones.
    for (uint32_t i = 0; i < view.commandCount; ++i) {
        const KX_FRAME_COMMAND& c = view.commands[i];
        const vk::Rect2D scissor = scissorOf(c, view.areaWidth, view.areaHeight);
        if (c.indexCount == 0 || scissor.extent.width == 0 || scissor.extent.height == 0) continue;
        commands.setScissor(0, scissor);
        commands.bindDescriptorSets(vk::PipelineBindPoint::eGraphics, *pipelineLayout_, 0,
                                    setOf(c.page), nullptr);
        // The indices count from the start of the view's whole vertex array, so the vertex offset
        // is 0 for every command.
        commands.drawIndexed(c.indexCount, 1, c.firstIndex, 0, 0);
    }
}
