#pragma once

// One Vulkan device and its graphics queue, for a host that draws kestrix's recorded frames.
// Failures throw VulkanError with a sentence saying what could not be done; NoVulkanDevice when
// the machine has no Vulkan driver or no device that can draw.

#include <vulkan/vulkan_raii.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class VulkanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class NoVulkanDevice : public VulkanError {
public:
    using VulkanError::VulkanError;
};

// A host buffer, mapped for as long as it lives.
struct HostBuffer {
    vk::raii::Buffer buffer{nullptr};
    vk::raii::DeviceMemory memory{nullptr};
    void* mapped = nullptr;
    vk::DeviceSize size = 0;
};

class VulkanDevice {
public:
    // Makes the window's surface from the instance; the device then presents to it too.
    using SurfaceMaker = std::function<VkSurfaceKHR(VkInstance)>;

    // Headless: no surface, no window-system extension.
    VulkanDevice();
    // For a window: the instance extensions its surface needs and the function that makes it.
    VulkanDevice(const std::vector<const char*>& instanceExtensions,
                 const SurfaceMaker& makeSurface);

    const vk::raii::Instance& instance() const { return instance_; }
    const vk::raii::PhysicalDevice& physical() const { return physical_; }
    const vk::raii::Device& device() const { return device_; }
    const vk::raii::Queue& queue() const { return queue_; }
    const vk::raii::CommandPool& commandPool() const { return commandPool_; }
    const vk::raii::SurfaceKHR& surface() const { return surface_; }
    uint32_t queueFamily() const { return queueFamily_; }
    std::string name() const;

    uint32_t memoryType(uint32_t allowed, vk::MemoryPropertyFlags wanted) const;
    HostBuffer hostBuffer(vk::DeviceSize size, vk::BufferUsageFlags usage) const;
    vk::raii::DeviceMemory boundMemory(const vk::raii::Image& image) const;
    // Runs the commands `record` writes and waits until they are done.
    void submitAndWait(const std::function<void(const vk::raii::CommandBuffer&)>& record) const;

private:
    void pickDevice();

    vk::raii::Context context_;
    vk::raii::Instance instance_{nullptr};
    vk::raii::SurfaceKHR surface_{nullptr};
    vk::raii::PhysicalDevice physical_{nullptr};
    uint32_t queueFamily_ = 0;
    vk::raii::Device device_{nullptr};
    vk::raii::Queue queue_{nullptr};
    vk::raii::CommandPool commandPool_{nullptr};
};
