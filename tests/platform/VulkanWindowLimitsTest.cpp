// A window asked for beyond what the device can draw is clamped to the device's image,
// framebuffer and viewport limits: it opens, draws and shuts down with no validation message.
// A resize tells the swap-chain listeners before and after the swap chain is re-created, and
// shut-down leaves the frame target to its last holder.
// Needs an X display (the CTest entry VulkanWindowLimitsTest.OnXvfb starts Xvfb); skipped without one.

#include "Engine/Graphics/GraphicsEngine.h"
#include "Platform/Vulkan/VulkanDevice.h"
#include "Platform/Vulkan/VulkanGraphicsDevice.h"
#include "Platform/Vulkan/VulkanWindow.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "VulkanTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

ZORVA_VULKAN_LEAK_SUPPRESSIONS

namespace
{
    using namespace Zorva;

    struct Request
    {
        const char* name;
        int width;
        int height;
    };

    void PrintTo(const Request& request, std::ostream* out) { *out << request.name; }

    // A real window on the X display, with the validation layer on and the shaders beside it.
    class OnDisplay : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "no X display (the OnXvfb entry runs these on Xvfb)";
#ifdef ZORVA_SHADER_DIR
            ASSERT_EQ(chdir(ZORVA_SHADER_DIR), 0);
#endif
            setenv("ZORVA_VALIDATION", "1", 1);
            Zorva::Test::PinVulkanDriversAndLayers();
        }
    };

    class VulkanWindowLimitsTest : public OnDisplay, public ::testing::WithParamInterface<Request>
    {
    };

    // Each case oversteps one dimension by far and keeps the other small, so the clamped window stays
    // cheap for a software driver; both together are the 20000 x 20000 a player might type.
    TEST_P(VulkanWindowLimitsTest, IsClampedAndDrawsWithoutValidationMessages)
    {
        const Request& request = GetParam();
        uint32_t validationBefore = ValidationMessageCount();

        VulkanWindow window;
        ASSERT_TRUE(window.Init("VulkanWindowLimitsTest", request.width, request.height, false, false));
        VulkanGraphicsDevice device;
        device.SetWindow(&window);
        GraphicsEngine engine;
        engine.SetDevice(&device);
        ASSERT_TRUE(engine.Init());

        const VkPhysicalDeviceLimits& limits = window.GetDevice()->GetProperties().limits;
        const uint32_t maxWidth =
            std::min({limits.maxImageDimension2D, limits.maxFramebufferWidth, limits.maxViewportDimensions[0]});
        const uint32_t maxHeight =
            std::min({limits.maxImageDimension2D, limits.maxFramebufferHeight, limits.maxViewportDimensions[1]});
        EXPECT_EQ(window.GetMaxRenderExtent().width, maxWidth);
        EXPECT_EQ(window.GetMaxRenderExtent().height, maxHeight);

        RenderCommand cube;
        cube.meshId = engine.GetPrimitiveMeshId(Primitive::Cube);
        cube.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
        cube.projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
        for (int frame = 0; frame < 3; ++frame)
        {
            window.BeginFrame();
            window.PollEvents();
            engine.BeginFrame();
            engine.Submit(cube);
            engine.Render();
            window.Present();
        }

        VkExtent2D extent = window.GetRenderExtent();
        EXPECT_GT(extent.width, 0u);
        EXPECT_GT(extent.height, 0u);
        EXPECT_LE(extent.width, maxWidth);
        EXPECT_LE(extent.height, maxHeight);
        int framebufferWidth = 0;
        int framebufferHeight = 0;
        glfwGetFramebufferSize(window.GetGLFWWindow(), &framebufferWidth, &framebufferHeight);
        EXPECT_LE(static_cast<uint32_t>(framebufferWidth), maxWidth) << "the window itself is clamped";
        EXPECT_LE(static_cast<uint32_t>(framebufferHeight), maxHeight);
        EXPECT_LE(window.GetWidth(), static_cast<int>(maxWidth));
        EXPECT_LE(window.GetHeight(), static_cast<int>(maxHeight));

        window.Shutdown();
        engine.Shutdown();
        EXPECT_EQ(ValidationMessageCount(), validationBefore) << "validation messages on standard error";
    }

    INSTANTIATE_TEST_SUITE_P(Requests, VulkanWindowLimitsTest,
                             ::testing::Values(Request{"TooWide", 20000, 200},
                                               Request{"TooTall", 200, 20000}),
                             [](const ::testing::TestParamInfo<Request>& info) { return info.param.name; });

    // What the window tells a listener, with the size of the back buffers at that moment.
    class RecordingListener final : public SwapchainListener
    {
    public:
        explicit RecordingListener(const VulkanWindow& window) : m_window(window) {}
        void BeforeSwapchainRecreate() override { Record("before"); }
        void AfterSwapchainRecreate() override { Record("after"); }

        std::vector<std::string> calls;

    private:
        void Record(const char* when)
        {
            VkExtent2D extent = m_window.GetRenderExtent();
            calls.push_back(std::string(when) + " " + std::to_string(extent.width) + "x" + std::to_string(extent.height));
        }
        const VulkanWindow& m_window;
    };

    class VulkanWindowResizeTest : public OnDisplay
    {
    };

    TEST_F(VulkanWindowResizeTest, ListenersAreToldAroundTheSwapChainAndTheFrameTargetOutlivesItsUsers)
    {
        uint32_t validationBefore = ValidationMessageCount();
        VulkanWindow window;
        ASSERT_TRUE(window.Init("VulkanWindowResizeTest", 320, 240, false, false));
        VulkanGraphicsDevice device;
        device.SetWindow(&window);
        GraphicsEngine engine;
        engine.SetDevice(&device);
        ASSERT_TRUE(engine.Init());
        ASSERT_EQ(window.GetRenderExtent().width, 320u);
        ASSERT_EQ(window.GetRenderExtent().height, 240u);

        RecordingListener listener(window);
        window.GetFrameTarget()->AddSwapchainListener(&listener);
        RenderCommand cube;
        cube.meshId = engine.GetPrimitiveMeshId(Primitive::Cube);
        cube.view = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0), glm::vec3(0, 1, 0));
        cube.projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
        auto frame = [&] {
            window.BeginFrame();
            window.PollEvents();
            engine.BeginFrame();
            engine.Submit(cube);
            engine.Render();
            window.Present();
        };
        frame();
        EXPECT_TRUE(listener.calls.empty()) << "no re-creation without a size change";

        glfwSetWindowSize(window.GetGLFWWindow(), 400, 300);
        for (int i = 0; i < 100 && window.GetRenderExtent().width != 400u; ++i)
            frame();
        frame();
        const std::vector<std::string> expected = {"before 320x240", "after 400x300"};
        EXPECT_EQ(listener.calls, expected);
        window.GetFrameTarget()->RemoveSwapchainListener(&listener);

        // The graphics device's pipeline and meshes were built on the frame target: it outlives
        // the window's shut-down and goes with the device's.
        std::weak_ptr<FrameTarget> frames = window.GetFrameTarget();
        window.Shutdown();
        ASSERT_FALSE(frames.expired());
        EXPECT_NE(frames.lock()->renderPass, VK_NULL_HANDLE);
        EXPECT_NE(frames.lock()->pWindow, nullptr);
        engine.Shutdown();
        EXPECT_TRUE(frames.expired());
        EXPECT_EQ(ValidationMessageCount(), validationBefore) << "validation messages on standard error";
    }
}
