// The renderer on a real window: draws the built-in cube with known matrices and reads the
// finished frame back, to prove the clip-space mapping, depth test, culling, lighting and resize.
// Needs an X display (the CTest entry VulkanCubeTest.OnXvfb starts Xvfb); skipped without one.
// Runs with the validation layer on and fails on any validation message.

#include "Engine/Core/Assert.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Platform/Vulkan/VulkanDevice.h"
#include "Platform/Vulkan/VulkanGraphicsDevice.h"
#include "Platform/Vulkan/VulkanWindow.h"

#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "VulkanTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

ZORVA_VULKAN_LEAK_SUPPRESSIONS

namespace
{
    using namespace Zorva;
    using Capture = VulkanWindow::FrameCapture;

    struct Rgba
    {
        int r, g, b, a;
    };

    // The clear colour (0.05, 0.05, 0.1) as 8-bit values.
    constexpr Rgba ClearColour{13, 13, 26, 255};

    Rgba PixelAt(const Capture& capture, int x, int y)
    {
        const uint8_t* p = &capture.rgba[(size_t(y) * capture.width + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    bool IsClear(Rgba pixel)
    {
        return std::abs(pixel.r - ClearColour.r) <= 1 && std::abs(pixel.g - ClearColour.g) <= 1 &&
               std::abs(pixel.b - ClearColour.b) <= 1;
    }

    std::string Describe(Rgba pixel)
    {
        char text[48];
        std::snprintf(text, sizeof(text), "(%d, %d, %d)", pixel.r, pixel.g, pixel.b);
        return text;
    }

    // Where a world point lands in the captured image: row 0 is the top of the window.
    glm::ivec2 ToPixel(const Capture& capture, const glm::mat4& viewProjection, const glm::vec3& point)
    {
        glm::vec4 clip = viewProjection * glm::vec4(point, 1.0f);
        glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {int((ndc.x * 0.5f + 0.5f) * float(capture.width)),
                int((0.5f - ndc.y * 0.5f) * float(capture.height))};
    }

    RenderCommand Cube(const glm::vec3& position, float scale, const glm::vec4& color, const glm::mat4& view,
                       const glm::mat4& projection, uint32_t meshId = 0)
    {
        RenderCommand command;
        command.meshId = meshId;
        command.color = color;
        command.model = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
        command.view = view;
        command.projection = projection;
        return command;
    }

    std::vector<std::string> g_asserts;
    void RecordAssert(const char* message, const char*, int) { g_asserts.push_back(message); }

    class VulkanCubeTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            if (!std::getenv("DISPLAY"))
                return;
#ifdef ZORVA_SHADER_DIR
            // The graphics device reads the shaders from the working directory, as the game does.
            ASSERT_EQ(chdir(ZORVA_SHADER_DIR), 0);
#endif
            setenv("ZORVA_VALIDATION", "1", 1);
            Zorva::Test::PinVulkanDriversAndLayers();
            s_window = new VulkanWindow();
            if (!s_window->Init("VulkanCubeTest", 320, 240, false, false))
                return;
            s_device = new VulkanGraphicsDevice();
            s_device->SetWindow(s_window);
            s_engine = new GraphicsEngine();
            s_engine->SetDevice(s_device);
            s_engine->Init();
            s_ready = true;
        }

        static void TearDownTestSuite()
        {
            if (s_ready)
            {
                s_window->Shutdown();
                s_engine->Shutdown();
            }
            delete s_engine;
            delete s_device;
            delete s_window;
            s_engine = nullptr;
            s_device = nullptr;
            s_window = nullptr;
            s_ready = false;
            // Shut-down destroys the device: the layer reports anything left behind here.
            EXPECT_EQ(ValidationMessageCount(), 0u);
        }

        void SetUp() override
        {
            if (!std::getenv("DISPLAY"))
                GTEST_SKIP() << "no X display (the OnXvfb entry runs these on Xvfb)";
            ASSERT_TRUE(s_ready) << "the window or its Vulkan device could not be opened";
            m_validationBefore = ValidationMessageCount();
        }

        void TearDown() override
        {
            if (s_ready)
            {
                EXPECT_EQ(ValidationMessageCount(), m_validationBefore) << "validation messages on standard error";
            }
        }

        static float Aspect()
        {
            VkExtent2D extent = s_window->GetRenderExtent();
            return float(extent.width) / float(extent.height);
        }

        static glm::mat4 Perspective(float nearPlane = 0.5f, float farPlane = 100.0f)
        {
            return glm::perspective(glm::radians(60.0f), Aspect(), nearPlane, farPlane);
        }

        // One frame as the application runs it, with the finished image read back.
        static Capture RenderFrame(const std::vector<RenderCommand>& commands)
        {
            Capture capture;
            s_window->BeginFrame();
            s_window->PollEvents();
            s_engine->BeginFrame();
            for (const RenderCommand& command : commands)
                s_engine->Submit(command);
            s_engine->Render();
            s_window->CaptureNextFrame(&capture);
            s_window->Present();
            return capture;
        }

        static inline VulkanWindow* s_window = nullptr;
        static inline VulkanGraphicsDevice* s_device = nullptr;
        static inline GraphicsEngine* s_engine = nullptr;
        static inline bool s_ready = false;

        uint32_t m_validationBefore = 0;
    };

    const glm::mat4 FrontView = glm::lookAt(glm::vec3(0, 0, 10), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));

    TEST_F(VulkanCubeTest, FrameWithoutCommandsShowsOnlyTheClearColour)
    {
        Capture capture = RenderFrame({});
        ASSERT_GT(capture.width, 0u);
        ASSERT_EQ(capture.rgba.size(), size_t(capture.width) * capture.height * 4);
        for (uint32_t y = 0; y < capture.height; y += 7)
            for (uint32_t x = 0; x < capture.width; x += 7)
                ASSERT_TRUE(IsClear(PixelAt(capture, x, y))) << x << ", " << y << " is " << Describe(PixelAt(capture, x, y));
    }

    TEST_F(VulkanCubeTest, ImageIsUprightWithYUpAndXRight)
    {
        glm::mat4 projection = Perspective();
        glm::vec3 above(0, 2.5f, 0);
        glm::vec3 right(2.5f, 0, 0);
        Capture capture = RenderFrame({Cube(above, 0.5f, {1, 0, 0, 1}, FrontView, projection),
                                       Cube(right, 0.5f, {0, 1, 0, 1}, FrontView, projection)});

        glm::mat4 viewProjection = projection * FrontView;
        glm::ivec2 abovePixel = ToPixel(capture, viewProjection, above);
        glm::ivec2 rightPixel = ToPixel(capture, viewProjection, right);
        ASSERT_LT(abovePixel.y, int(capture.height) / 2) << "a point above the camera's axis maps to the upper half";
        ASSERT_GT(rightPixel.x, int(capture.width) / 2);

        Rgba red = PixelAt(capture, abovePixel.x, abovePixel.y);
        EXPECT_GT(red.r, 60) << Describe(red);
        EXPECT_EQ(red.g, 0);
        Rgba green = PixelAt(capture, rightPixel.x, rightPixel.y);
        EXPECT_GT(green.g, 60) << Describe(green);
        EXPECT_EQ(green.r, 0);

        // Mirror images (upside down, or left-right swapped) would land here instead.
        EXPECT_TRUE(IsClear(PixelAt(capture, abovePixel.x, int(capture.height) - 1 - abovePixel.y)));
        EXPECT_TRUE(IsClear(PixelAt(capture, int(capture.width) - 1 - rightPixel.x, rightPixel.y)));
    }

    TEST_F(VulkanCubeTest, NearerCubeHidesFartherOneInEitherSubmissionOrder)
    {
        glm::mat4 projection = Perspective();
        RenderCommand nearBlue = Cube({0, 0, 2}, 1.0f, {0, 0, 1, 1}, FrontView, projection);
        RenderCommand farRed = Cube({0, 0, -4}, 2.5f, {1, 0, 0, 1}, FrontView, projection);
        glm::mat4 viewProjection = projection * FrontView;

        for (bool nearFirst : {true, false})
        {
            Capture capture = nearFirst ? RenderFrame({nearBlue, farRed}) : RenderFrame({farRed, nearBlue});
            glm::ivec2 centre = ToPixel(capture, viewProjection, {0, 0, 2});
            Rgba front = PixelAt(capture, centre.x, centre.y);
            EXPECT_GT(front.b, 60) << "near first: " << nearFirst << " " << Describe(front);
            EXPECT_EQ(front.r, 0) << "near first: " << nearFirst << " " << Describe(front);

            // The far cube is larger: its rim shows around the near one.
            glm::ivec2 rim = ToPixel(capture, viewProjection, {0, 2.2f, -1.5f});
            Rgba back = PixelAt(capture, rim.x, rim.y);
            EXPECT_GT(back.r, 60) << "near first: " << nearFirst << " " << Describe(back);
            EXPECT_EQ(back.b, 0);
        }
    }

    // The device forms projection x view once per camera; a command with another camera in the
    // middle of a run of one mesh must still be drawn with its own.
    TEST_F(VulkanCubeTest, EachCommandOfARunIsDrawnWithItsOwnCamera)
    {
        glm::mat4 projection = Perspective();
        const glm::mat4 raisedView = glm::lookAt(glm::vec3(0, 3, 10), glm::vec3(0, 3, 0), glm::vec3(0, 1, 0));
        Capture capture = RenderFrame({Cube({-3, 0, 0}, 0.5f, {1, 0, 0, 1}, FrontView, projection),
                                       Cube({0, 0, 0}, 0.5f, {0, 1, 0, 1}, raisedView, projection),
                                       Cube({3, 0, 0}, 0.5f, {0, 0, 1, 1}, FrontView, projection)});
        const glm::mat4 front = projection * FrontView;
        const glm::mat4 raised = projection * raisedView;

        Rgba red = PixelAt(capture, ToPixel(capture, front, {-3, 0, 0}).x, ToPixel(capture, front, {-3, 0, 0}).y);
        EXPECT_GT(red.r, 60) << Describe(red);
        glm::ivec2 greenPixel = ToPixel(capture, raised, {0, 0, 0});
        Rgba green = PixelAt(capture, greenPixel.x, greenPixel.y);
        EXPECT_GT(green.g, 60) << Describe(green);
        Rgba blue = PixelAt(capture, ToPixel(capture, front, {3, 0, 0}).x, ToPixel(capture, front, {3, 0, 0}).y);
        EXPECT_GT(blue.b, 60) << Describe(blue);
        // With the front camera the green cube would sit in the centre.
        glm::ivec2 centre = ToPixel(capture, front, {0, 0, 0});
        EXPECT_TRUE(IsClear(PixelAt(capture, centre.x, centre.y))) << Describe(PixelAt(capture, centre.x, centre.y));
    }

    TEST_F(VulkanCubeTest, OutsideFacesAreDrawnAndACameraInsideSeesNothing)
    {
        glm::mat4 projection = Perspective(0.1f, 100.0f);
        glm::mat4 inside = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
        Capture capture = RenderFrame({Cube({0, 0, 0}, 5.0f, {1, 1, 1, 1}, inside, projection)});
        for (uint32_t y = 0; y < capture.height; y += 5)
            for (uint32_t x = 0; x < capture.width; x += 5)
                ASSERT_TRUE(IsClear(PixelAt(capture, x, y))) << "inside faces drawn at " << x << ", " << y;

        glm::mat4 outside = glm::lookAt(glm::vec3(0, 0, 20), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
        capture = RenderFrame({Cube({0, 0, 0}, 5.0f, {1, 1, 1, 1}, outside, projection)});
        EXPECT_FALSE(IsClear(PixelAt(capture, capture.width / 2, capture.height / 2)));
    }

    TEST_F(VulkanCubeTest, TriangleWoundCounterClockwiseOnScreenIsCulled)
    {
        // One triangle each way round, as seen through identity matrices (clip space = NDC).
        const Vertex clockwise[3] = {{{-0.5f, -0.5f, 0}, {0, 0, 1}, {1, 1, 1}},
                                     {{0.0f, 0.5f, 0}, {0, 0, 1}, {1, 1, 1}},
                                     {{0.5f, -0.5f, 0}, {0, 0, 1}, {1, 1, 1}}};
        const uint16_t forward[3] = {0, 1, 2};
        const uint16_t backward[3] = {0, 2, 1};
        uint32_t clockwiseMesh = s_engine->CreateMesh(clockwise, 3, forward, 3);
        uint32_t counterClockwiseMesh = s_engine->CreateMesh(clockwise, 3, backward, 3);
        ASSERT_NE(clockwiseMesh, counterClockwiseMesh);

        RenderCommand command;
        command.meshId = clockwiseMesh;
        Capture drawn = RenderFrame({command});
        EXPECT_FALSE(IsClear(PixelAt(drawn, drawn.width / 2, drawn.height / 2)));

        command.meshId = counterClockwiseMesh;
        Capture culled = RenderFrame({command});
        EXPECT_TRUE(IsClear(PixelAt(culled, culled.width / 2, culled.height / 2)));
    }

    TEST_F(VulkanCubeTest, GeometryJustBeyondTheNearPlaneIsNotClipped)
    {
        // In the game's -w..w depth range a face 1.5 near-plane distances away lies in the front
        // half, which a 0..w clip range without remapping would cut away.
        glm::mat4 projection = Perspective(1.0f, 100.0f);
        glm::mat4 view = glm::lookAt(glm::vec3(0, 0, 0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
        Capture capture = RenderFrame({Cube({0, 0, -2.5f}, 1.0f, {1, 1, 1, 1}, view, projection)});
        EXPECT_FALSE(IsClear(PixelAt(capture, capture.width / 2, capture.height / 2)));
    }

    TEST_F(VulkanCubeTest, LightingShadesTopAboveFrontAndTintMultiplies)
    {
        // Roughly the game's camera: high up, looking down at the map at about 63 degrees.
        glm::mat4 view = glm::lookAt(glm::vec3(0, 900, 450), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
        glm::mat4 projection = glm::perspective(glm::radians(45.0f), Aspect(), 1.0f, 5000.0f);
        glm::mat4 viewProjection = projection * view;
        Capture capture = RenderFrame({Cube({0, 0, 0}, 100.0f, {1, 1, 1, 1}, view, projection),
                                       Cube({300, 0, 0}, 100.0f, {1, 0, 0, 1}, view, projection)});

        glm::ivec2 topPixel = ToPixel(capture, viewProjection, {0, 100, 0});
        glm::ivec2 frontPixel = ToPixel(capture, viewProjection, {0, 0, 100});
        Rgba top = PixelAt(capture, topPixel.x, topPixel.y);
        Rgba front = PixelAt(capture, frontPixel.x, frontPixel.y);
        EXPECT_GT(top.g, front.g + 40) << "top " << Describe(top) << " front " << Describe(front);
        EXPECT_GT(front.g, 90) << "faces towards the camera stay readable: " << Describe(front);
        EXPECT_LT(top.g, 250) << "the top is not washed out: " << Describe(top);

        glm::ivec2 tintedPixel = ToPixel(capture, viewProjection, {300, 100, 0});
        Rgba tinted = PixelAt(capture, tintedPixel.x, tintedPixel.y);
        EXPECT_NEAR(tinted.r, top.r, 2) << Describe(tinted);
        EXPECT_EQ(tinted.g, 0);
        EXPECT_EQ(tinted.b, 0);
    }

    TEST_F(VulkanCubeTest, MeshWithoutNormalsIsLitByItsFaces)
    {
        std::vector<Vertex> vertices(GraphicsEngine::s_cubeVertices, GraphicsEngine::s_cubeVertices + 24);
        for (Vertex& vertex : vertices)
            vertex.normal = glm::vec3(0.0f);
        uint32_t flatMesh = s_engine->CreateMesh(vertices.data(), 24, GraphicsEngine::s_cubeIndices, 36);

        glm::mat4 view = glm::lookAt(glm::vec3(0, 700, 600), glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
        glm::mat4 projection = glm::perspective(glm::radians(45.0f), Aspect(), 1.0f, 5000.0f);
        glm::mat4 viewProjection = projection * view;
        Capture capture = RenderFrame({Cube({-150, 0, 0}, 100.0f, {1, 1, 1, 1}, view, projection),
                                       Cube({150, 0, 0}, 100.0f, {1, 1, 1, 1}, view, projection, flatMesh)});
        // The top and the front are what this camera sees of both cubes.
        for (glm::vec3 faceCentre : {glm::vec3(0, 100, 0), glm::vec3(0, 0, 100)})
        {
            glm::ivec2 withNormals = ToPixel(capture, viewProjection, faceCentre + glm::vec3(-150, 0, 0));
            glm::ivec2 without = ToPixel(capture, viewProjection, faceCentre + glm::vec3(150, 0, 0));
            Rgba expected = PixelAt(capture, withNormals.x, withNormals.y);
            Rgba actual = PixelAt(capture, without.x, without.y);
            EXPECT_NEAR(actual.g, expected.g, 3) << Describe(actual) << " vs " << Describe(expected);
            EXPECT_NEAR(actual.b, expected.b, 3) << Describe(actual) << " vs " << Describe(expected);
        }
    }

    // A scene as the game makes it: runs of one mesh broken by other meshes, a tint per draw, two
    // cubes in the same place (the first submitted must stay in front, as with separate draws),
    // and more draws in one frame than the device's record buffer held, so it grows mid-frame.
    // Merged into instanced draws or drawn one by one, the image is the same to the byte.
    TEST_F(VulkanCubeTest, InstancedDrawsGiveTheSameImageAsOneDrawEach)
    {
        std::vector<Vertex> flat(GraphicsEngine::s_cubeVertices, GraphicsEngine::s_cubeVertices + 24);
        for (Vertex& vertex : flat)
            vertex.normal = glm::vec3(0.0f);
        const uint32_t flatMesh = s_engine->CreateMesh(flat.data(), 24, GraphicsEngine::s_cubeIndices, 36);
        const uint32_t cubeMesh = s_engine->GetPrimitiveMeshId(Primitive::Cube);

        const glm::mat4 projection = Perspective();
        const glm::mat4 viewProjection = projection * FrontView;
        // The eight tints with each channel fully on or off, so every cube shows whose it is.
        auto tint = [](size_t i) { return glm::vec4(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1), 1.0f); };
        struct Placed
        {
            glm::vec3 position;
            glm::vec4 color;
        };
        std::vector<Placed> visible;
        std::vector<RenderCommand> commands;
        auto place = [&](const glm::vec3& position, const glm::vec4& color, uint32_t meshId) {
            commands.push_back(Cube(position, 0.22f, color, FrontView, projection, meshId));
            visible.push_back({position, color});
        };
        // A grid before the buffer grows; every fifth cube is the other mesh, some runs are long.
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 8; ++column)
            {
                const size_t i = visible.size();
                place({-3.5f + float(column), -2.5f + float(row), 0.0f}, tint(i + 1), i % 5 == 4 ? flatMesh : cubeMesh);
            }
        // Behind the camera, culled, enough to outgrow every frame's buffer.
        const uint32_t capacityBefore = s_device->GetInstanceCapacity();
        for (uint32_t i = 0; i < capacityBefore; ++i)
            commands.push_back(Cube({0.0f, 0.0f, 50.0f}, 0.2f, {1, 1, 1, 1}, FrontView, projection, cubeMesh));
        // After the growth: a row of its own, and two cubes in one place, red before green.
        for (int column = 0; column < 8; ++column)
            place({-3.5f + float(column), 3.5f, 0.0f}, tint(size_t(column) + 1), column % 3 == 1 ? flatMesh : cubeMesh);
        const glm::vec3 tied(0.0f, -3.5f, 0.0f);
        place(tied, {1, 0, 0, 1}, cubeMesh);
        commands.push_back(Cube(tied, 0.22f, {0, 1, 0, 1}, FrontView, projection, cubeMesh));

        s_device->SetInstancing(false);
        const Capture separate = RenderFrame(commands);
        s_device->SetInstancing(true);
        const Capture instanced = RenderFrame(commands);
        EXPECT_GT(s_device->GetInstanceCapacity(), capacityBefore) << "the record buffer grew during the frame";

        ASSERT_EQ(instanced.width, separate.width);
        ASSERT_EQ(instanced.height, separate.height);
        size_t differing = 0;
        for (size_t i = 0; i < separate.rgba.size(); ++i)
            differing += instanced.rgba[i] != separate.rgba[i];
        EXPECT_EQ(differing, 0u) << "bytes that differ between the instanced and the separate draws";

        // Both show every cube in its own tint: no record skipped, repeated or moved.
        for (const Capture* capture : {&separate, &instanced})
            for (const Placed& cube : visible)
            {
                glm::ivec2 pixel = ToPixel(*capture, viewProjection, cube.position + glm::vec3(0, 0, 0.22f));
                Rgba seen = PixelAt(*capture, pixel.x, pixel.y);
                const int channels[3] = {seen.r, seen.g, seen.b};
                std::string where = "cube at " + std::to_string(cube.position.x) + ", " +
                                    std::to_string(cube.position.y) + ": " + Describe(seen);
                for (int c = 0; c < 3; ++c)
                {
                    if (cube.color[c] > 0.5f)
                        EXPECT_GT(channels[c], 60) << where;
                    else
                        EXPECT_EQ(channels[c], 0) << where;
                }
            }
    }

    TEST_F(VulkanCubeTest, DrawOfAnUnknownMeshAssertsAndDrawsNothing)
    {
        AssertHandler previous = SetAssertHandler(&RecordAssert);
        g_asserts.clear();
        RenderCommand command;
        command.meshId = 999999;
        Capture capture = RenderFrame({command});
        SetAssertHandler(previous);

#if ZORVA_ENABLE_ASSERTS
        ASSERT_EQ(g_asserts.size(), 1u);
        EXPECT_EQ(g_asserts[0], "it != m_meshMap.end()");
#endif
        EXPECT_TRUE(IsClear(PixelAt(capture, capture.width / 2, capture.height / 2)));
    }

    TEST_F(VulkanCubeTest, ResizeIsLoggedOnceAndTheNextFrameFillsTheNewSize)
    {
        VkExtent2D before = s_window->GetRenderExtent();
        int width = int(before.width) + 64;
        int height = int(before.height) + 48;
        testing::internal::CaptureStdout();
        glfwSetWindowSize(s_window->GetGLFWWindow(), width, height);
        // The window system applies the size asynchronously; frames keep running meanwhile.
        for (int frame = 0; frame < 200 && (s_window->GetWidth() != width || s_window->GetHeight() != height); ++frame)
        {
            glfwWaitEventsTimeout(0.01);
            RenderFrame({});
        }
        Capture capture = RenderFrame({Cube({0, 0, 0}, 1.0f, {1, 1, 1, 1}, FrontView, Perspective())});
        std::string output = testing::internal::GetCapturedStdout();

        ASSERT_EQ(s_window->GetWidth(), width);
        ASSERT_EQ(s_window->GetHeight(), height);
        char line[64];
        std::snprintf(line, sizeof(line), "Resized window. New size: %d x %d\n", width, height);
        EXPECT_EQ(output, std::string(line));
        ASSERT_EQ(capture.width, uint32_t(width));
        ASSERT_EQ(capture.height, uint32_t(height));
        EXPECT_TRUE(IsClear(PixelAt(capture, width - 1, height - 1)));
        EXPECT_TRUE(IsClear(PixelAt(capture, 0, 0)));
        EXPECT_FALSE(IsClear(PixelAt(capture, width / 2, height / 2))) << "the cube stays centred in the new size";
    }
}
