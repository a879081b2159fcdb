/*
 * Opens the first Vulkan device that can draw, and present to the surface if there is one, then
 * supplies memory, mapped buffers and one-off submissions on it. Construction follows a strict
 * order: instance, surface, physical device, logical device, queue, command pool. NoVulkanDevice
 * is thrown when there is no driver or no suitable device, which main turns into its own exit
 * status, and VulkanError for failures such as a device that cannot be opened.
 */
#include "vulkan_device.h"

#include <optional>

namespace {

vk::raii::Instance makeInstance(const vk::raii::Context& context,
                                const std::vector<const char*>& extensions) {
    const vk::ApplicationInfo app("kestrix Vulkan example", 1, "none", 0, VK_API_VERSION_1_0);
    const vk::InstanceCreateInfo info({}, &app, {}, extensions);
    // The order of the handlers matters: IncompatibleDriverError is itself a SystemError, so the
    // general one placed first would hide the absent driver.
    try {
        return vk::raii::Instance(context, info);
    } catch (const vk::IncompatibleDriverError&) {
        throw NoVulkanDevice(
            "no Vulkan driver is installed (for Mesa's software one: "
            "apt-get install mesa-vulkan-drivers)");
    } catch (const vk::SystemError& e) {
        throw VulkanError(std::string("the Vulkan instance cannot be made: ") + e.what());
    }
}

// The first queue family that draws, and presents to the surface when there is one.
std::optional<uint32_t> drawingFamily(const vk::raii::PhysicalDevice& physical,
                                      const vk::raii::SurfaceKHR& surface) {
    const std::vector<vk::QueueFamilyProperties> families = physical.getQueueFamilyProperties();
    for (uint32_t i = 0; i < families.size(); ++i) {
        if (!(families[i].queueFlags & vk::QueueFlagBits::eGraphics)) continue;
        // A null surface skips this test, so headless use needs graphics alone. With a surface
        // that only family 2 can present to, graphics families 0 and 1 are passed over.
        if (*surface && !physical.getSurfaceSupportKHR(i, *surface)) continue;
        return i;
    }
    return std::nullopt;
}

}  // namespace

// With no surface maker surface_ stays null, which later steps take as headless.
VulkanDevice::VulkanDevice() : VulkanDevice({}, nullptr) {}

VulkanDevice::VulkanDevice(const std::vector<const char*>& instanceExtensions,
                           const SurfaceMaker& makeSurface)
    : instance_(makeInstance(context_, instanceExtensions)) {
    if (makeSurface) {
        const VkSurfaceKHR surface = makeSurface(static_cast<VkInstance>(*instance_));
        if (surface == VK_NULL_HANDLE)
            throw VulkanError("the window's Vulkan surface cannot be made");
        // The wrapper takes over the raw handle and destroys it.
        surface_ = vk::raii::SurfaceKHR(instance_, surface);
    }
    // Needs surface_ already set, as the choice of queue family depends on it.
    pickDevice();
    // A named variable because queueInfo keeps just a pointer to it, read when the device is
    // created.
    const float priority = 1.0f;
    const vk::DeviceQueueCreateInfo queueInfo({}, queueFamily_, 1, &priority);
    std::vector<const char*> extensions;
    // Asked for with a surface only, so a device without swapchain support can still draw
    // headless.
    if (*surface_) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    try {
        device_ = vk::raii::Device(physical_, vk::DeviceCreateInfo({}, queueInfo, {}, extensions));
    } catch (const vk::SystemError& e) {
        throw VulkanError("the Vulkan device " + name() + " cannot be opened: " + e.what());
    }
    queue_ = vk::raii::Queue(device_, queueFamily_, 0);
    commandPool_ = vk::raii::CommandPool(
        device_, {vk::CommandPoolCreateFlagBits::eResetCommandBuffer, queueFamily_});
}

// Takes devices in the order the driver lists them, without ranking them, and sets physical_ and
// queueFamily_ together.
void VulkanDevice::pickDevice() {
    vk::raii::PhysicalDevices devices(instance_);
    for (vk::raii::PhysicalDevice& candidate : devices) {
        const std::optional<uint32_t> family = drawingFamily(candidate, surface_);
        if (!family) continue;
        physical_ = std::move(candidate);
        queueFamily_ = *family;
        return;
    }
    throw NoVulkanDevice(devices.empty() ? "no Vulkan device is present"
                                         : "no Vulkan device has a queue that draws" +
                                               std::string(*surface_ ? " to this window" : ""));
}

std::string VulkanDevice::name() const {
    return std::string(physical_.getProperties().deviceName.data());
}

// Bit i of `allowed` stands for memory type i. With allowed = 0b1010 and the wanted flags on types
// 2 and 3, type 2 is skipped and 3 returned. Flags beyond those wanted do not rule a type out.
uint32_t VulkanDevice::memoryType(uint32_t allowed, vk::MemoryPropertyFlags wanted) const {
    const vk::PhysicalDeviceMemoryProperties memory = physical_.getMemoryProperties();
    for (uint32_t i = 0; i < memory.memoryTypeCount; ++i)
        if ((allowed & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted)
            return i;
    throw VulkanError("the Vulkan device " + name() + " has no memory of the kind needed (" +
                      vk::to_string(wanted) + ")");
}

// The size must be above 0, as Vulkan has no empty buffers. The memory stays mapped after the
// return, and being coherent it needs no flush after CPU writes. The allocation may be larger than
// asked, while b.size keeps the requested size, which readBack uses as its byte count.
HostBuffer VulkanDevice::hostBuffer(vk::DeviceSize size, vk::BufferUsageFlags usage) const {
    HostBuffer b;
    b.size = size;
    b.buffer = vk::raii::Buffer(device_, vk::BufferCreateInfo({}, size, usage));
    const vk::MemoryRequirements needs = b.buffer.getMemoryRequirements();
    const uint32_t type =
        memoryType(needs.memoryTypeBits, vk::MemoryPropertyFlagBits::eHostVisible |
                                             vk::MemoryPropertyFlagBits::eHostCoherent);
    b.memory = vk::raii::DeviceMemory(device_, vk::MemoryAllocateInfo(needs.size, type));
    b.buffer.bindMemory(*b.memory, 0);
    b.mapped = b.memory.mapMemory(0, size);
    return b;
}

// Binding does not tie the lifetimes together: the caller must hold the returned memory for as
// long as the image is in use.
vk::raii::DeviceMemory VulkanDevice::boundMemory(const vk::raii::Image& image) const {
    const vk::MemoryRequirements needs = image.getMemoryRequirements();
    const uint32_t type =
        memoryType(needs.memoryTypeBits, vk::MemoryPropertyFlagBits::eDeviceLocal);
    vk::raii::DeviceMemory memory(device_, vk::MemoryAllocateInfo(needs.size, type));
    image.bindMemory(*memory, 0);
    return memory;
}

void VulkanDevice::submitAndWait(
    const std::function<void(const vk::raii::CommandBuffer&)>& record) const {
    // Freed on return, which is allowed because the wait below has ended by then. If `record`
    // throws, they are freed with nothing submitted.
    vk::raii::CommandBuffers buffers(
        device_, vk::CommandBufferAllocateInfo(*commandPool_, vk::CommandBufferLevel::ePrimary, 1));
    const vk::raii::CommandBuffer& commands = buffers.front();
    commands.begin(vk::CommandBufferBeginInfo(vk::CommandBufferUsageFlagBits::eOneTimeSubmit));
    record(commands);
    commands.end();
    // Made anew for each call, so it starts unsignalled and stands for this submission alone.
    const vk::raii::Fence done(device_, vk::FenceCreateInfo());
    const vk::CommandBuffer raw = *commands;
    queue_.submit(vk::SubmitInfo({}, {}, raw), *done);
    if (device_.waitForFences(*done, VK_TRUE, UINT64_MAX) != vk::Result::eSuccess)
        throw VulkanError("the Vulkan device " + name() + " did not finish the frame");
}
