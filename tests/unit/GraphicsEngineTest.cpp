/*
 * Drives GraphicsEngine against a RecordingGraphicsDevice, which keeps every uploaded mesh and
 * every draw, so results are read back from device.meshes and device.draws. A successful Init
 * uploads the cube as the first mesh. A frame goes BeginFrame, then Submit for each command, then
 * Render, and commands are handed to the device in the order they were submitted. AssertRecorder
 * captures assertion messages when recording is enabled.
 */
#include "AssertRecorder.h"
#include "TestDoubles.h"

#include "Engine/Graphics/GraphicsEngine.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

using namespace Zorva;
using Zorva::Test::RecordingGraphicsDevice;

namespace
{
    // The fixture's tests start with an engine whose Init has already succeeded on the recording
    // device.
    class GraphicsEngineTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            engine.SetDevice(&device);
            ASSERT_TRUE(engine.Init());
        }

        // The device is declared before the engine, so it is built first and destroyed after the
        // engine that points to it.
        RecordingGraphicsDevice device;
        GraphicsEngine engine;
    };
}

// A device that cannot build its pipeline fails the engine's start-up, and nothing is uploaded on it.
TEST(GraphicsEngine, InitFailsWithTheDeviceAndCreatesNoMesh)
{
    RecordingGraphicsDevice device;
    device.initResult = false;
    GraphicsEngine engine;
    engine.SetDevice(&device);
    EXPECT_FALSE(engine.Init());
    EXPECT_TRUE(device.meshes.empty());
}

TEST_F(GraphicsEngineTest, CubeIsTheFirstMeshAndKeepsItsId)
{
    ASSERT_EQ(device.meshes.size(), 1u);
    EXPECT_EQ(engine.GetPrimitiveMeshId(Primitive::Cube), 0u);
    EXPECT_EQ(engine.GetPrimitiveMeshId(Primitive::Cube), 0u);
    // There are 6 faces with 4 corners each, and every face has its own normal, giving 24
    // vertices; 6 faces with 2 triangles of 3 indices give 36.
    EXPECT_EQ(device.meshes[0].vertices.size(), 24u);
    EXPECT_EQ(device.meshes[0].indices.size(), 36u);
}

TEST_F(GraphicsEngineTest, CubeFacesAreWhiteUnitCornersWoundConsistently)
{
    const Zorva::Test::RecordedMesh& cube = device.meshes[0];
    for (const Vertex& v : cube.vertices)
    {
        EXPECT_EQ(v.color, glm::vec3(1.0f));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(std::abs(v.position[axis]), 1.0f);
        // Each face's vertices lie on the side its normal points to.
        EXPECT_EQ(glm::dot(v.position, v.normal), 1.0f);
    }
    // Indices are read three at a time, one triangle per step.
    for (size_t t = 0; t < cube.indices.size(); t += 3)
    {
        const Vertex& a = cube.vertices[cube.indices[t]];
        const Vertex& b = cube.vertices[cube.indices[t + 1]];
        const Vertex& c = cube.vertices[cube.indices[t + 2]];
        EXPECT_EQ(a.normal, b.normal);
        EXPECT_EQ(a.normal, c.normal);
        // Clockwise seen from outside: the right-handed cross product points inwards.
        glm::vec3 winding = glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
        // Both edges lie in one axis-aligned face, so their cross product runs along that axis.
        EXPECT_EQ(winding, -a.normal) << "triangle " << t / 3;
    }
}

TEST_F(GraphicsEngineTest, RenderDrainsTheQueueInSubmissionOrder)
{
    RenderCommand first;
    first.meshId = 0;
    first.model = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
    // The second command copies the first, then changes its model and colour; draws[1] must carry
    // those changes, so no command fields are shared.
    RenderCommand second = first;
    second.model = glm::translate(glm::mat4(1.0f), glm::vec3(-4, 0, 0));
    second.color = glm::vec4(1, 0, 0, 1);
    RenderCommand third;
    // No mesh 7 was uploaded, yet its id is still passed through to the device.
    third.meshId = 7;

    engine.BeginFrame();
    engine.Submit(first);
    engine.Submit(second);
    engine.Submit(third);
    engine.Render();

    ASSERT_EQ(device.draws.size(), 3u);
    EXPECT_EQ(device.draws[0].model, first.model);
    EXPECT_EQ(device.draws[1].model, second.model);
    EXPECT_EQ(device.draws[1].color, second.color);
    EXPECT_EQ(device.draws[2].meshId, 7u);

    // The second Render has nothing submitted, so nothing from the earlier frame is drawn again.
    engine.Render();
    EXPECT_TRUE(device.draws.empty()) << "the queue is empty after a frame";
}

TEST_F(GraphicsEngineTest, EmptyFrameStillBindsThePipeline)
{
    // A fresh engine with no Init and an empty queue still makes exactly one device call,
    // BeginRender.
    Zorva::Test::CallLog log;
    RecordingGraphicsDevice logged(&log);
    GraphicsEngine other;
    other.SetDevice(&logged);
    other.Render();
    EXPECT_EQ(log, (Zorva::Test::CallLog{"GraphicsDevice.BeginRender"}));
    EXPECT_TRUE(logged.draws.empty());
}

TEST(RenderCommand, DefaultDrawsTheWhiteCubeWithIdentityMatrices)
{
    RenderCommand command;
    EXPECT_EQ(command.color, glm::vec4(1.0f));
    EXPECT_EQ(command.meshId, 0u);
    EXPECT_EQ(command.model, glm::mat4(1.0f));
    EXPECT_EQ(command.view, glm::mat4(1.0f));
    EXPECT_EQ(command.projection, glm::mat4(1.0f));
}

TEST_F(GraphicsEngineTest, UnknownPrimitiveFallsBackToTheCube)
{
    Zorva::Test::AssertRecorder recorder;
    // The value 5 matches no handled primitive, and the lookup falls back to id 0, the cube.
    EXPECT_EQ(engine.GetPrimitiveMeshId(static_cast<Primitive>(5)), 0u);
    // The message is checked only when assertion recording is enabled in the build.
    if (Zorva::Test::AssertRecorder::Enabled)
    {
        EXPECT_EQ(Zorva::Test::AssertRecorder::Messages(), std::vector<std::string>{"No valid mesh ID for primitive!"});
    }
}
