// The camera controller: arrow keys within the limits, the zoom, the matrices; the drawer's shake.

#include "MatchDriver.h"

#include "Zorvigil/Game/CameraController.h"
#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Scene/SceneDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <glm/geometric.hpp>

using namespace Zorva;
using Zorva::Test::MatchDriver;

namespace
{
    // Fixture around a match driver that supplies the ImGui frame, the world, the graphics engine
    // and the assets. The controller moves m_camera, while the drawer draws a copy of it, so a
    // shake can show on screen without ever moving the player's camera.
    class CameraTest : public ::testing::Test
    {
    protected:
        CameraTest() : m_controller(&m_camera) {}

        GameWorld& World() { return m_driver.World(); }
        Camera& Cam() { return m_camera; }

        // Every key is cleared first, so a key counts as held only in the call that lists it. The
        // controller runs between BeginFrame and EndFrame, so it reads this call's IO.
        void Update(float dt, std::initializer_list<int> keys = {}, float wheel = 0.0f, int navInput = -1,
                    const Controls& controls = Controls())
        {
            ImGuiIO& io = m_driver.Ui().IO();
            for (bool& down : io.KeysDown)
                down = false;
            for (int key : keys)
                io.KeysDown[key] = true;
            io.MouseWheel = wheel;
            if (navInput >= 0)
                io.NavInputs[navInput] = 1.0f;
            m_driver.Ui().BeginFrame(dt);
            m_controller.UpdateCamera(dt, controls);
            m_driver.Ui().EndFrame();
        }

        // A core hit asking for `shakes` displacements, as a step reports it.
        void CoreHit(int shakes)
        {
            MatchEvents events;
            events.Record(MatchEvent::CoreHit, glm::vec3(0.0f, 30.0f, 0.0f));
            events.Last().shake = shakes;
            // The drawer picks up the shake from the step's events, not from the camera.
            m_drawer.AfterStep(events);
        }

        // One drawn frame of dt seconds; the camera it was drawn with.
        glm::vec3 Draw(float dt)
        {
            // The drawer gets a copy of the player's camera each frame. The returned position is
            // the drawer's camera, which is where any shake shows.
            SceneFrame frame;
            frame.pWorld = &World();
            frame.camera = m_camera;
            frame.frameTime = dt;
            m_drawer.DrawWorld(frame);
            return m_drawer.GetCamera().transform.position;
        }

        MatchDriver m_driver;
        Camera m_camera;
        CameraController m_controller;
        // Declared after m_driver, so the driver already exists when the drawer takes its graphics
        // engine and assets.
        SceneDrawer m_drawer{m_driver.App().GetGraphicsEngine(), &m_driver.Assets()};
    };
}

// At 500 units a second, a 0.1 s frame moves 50 units from (0, 900, 450). Left gives x = -50 and
// Down gives z = 500. Up with Right then brings both back, and y stays at 900 throughout.
TEST_F(CameraTest, ArrowKeysSlideTheCameraAt500UnitsPerSecond)
{
    Update(0.1f, {InputKeys::Left});
    EXPECT_FLOAT_EQ(-50.0f, Cam().transform.position.x);
    EXPECT_TRUE(Cam().moving);
    Update(0.1f, {InputKeys::Down});
    EXPECT_FLOAT_EQ(500.0f, Cam().transform.position.z);
    Update(0.1f, {InputKeys::Up, InputKeys::Right});
    EXPECT_FLOAT_EQ(0.0f, Cam().transform.position.x);
    EXPECT_FLOAT_EQ(450.0f, Cam().transform.position.z);
    EXPECT_FLOAT_EQ(900.0f, Cam().transform.position.y);
    Update(0.1f);
    EXPECT_FALSE(Cam().moving);
}

TEST_F(CameraTest, OpposingKeysCancelButStillCountAsMoving)
{
    // Each opposing pair adds up to no movement, so the position stays (0, 900, 450), yet moving
    // is still set because keys were held.
    Update(0.1f, {InputKeys::Left, InputKeys::Right, InputKeys::Up, InputKeys::Down});
    EXPECT_EQ(glm::vec3(0.0f, 900.0f, 450.0f), Cam().transform.position);
    EXPECT_TRUE(Cam().moving);
}

// The bound is checked on the position before the step, so one step may pass it. From -1224, a
// step left lands on -1274 and no further step follows. From 1225 (right) and from -1075 (up)
// nothing moves, while 1949 still steps down to 1999.
TEST_F(CameraTest, TheLimitsAreTestedBeforeTheStep)
{
    Cam().transform.position.x = -1224.0f;
    Update(0.1f, {InputKeys::Left});
    EXPECT_FLOAT_EQ(-1274.0f, Cam().transform.position.x);
    Update(0.1f, {InputKeys::Left});
    EXPECT_FLOAT_EQ(-1274.0f, Cam().transform.position.x);

    Cam().transform.position.x = 1225.0f;
    Update(0.1f, {InputKeys::Right});
    EXPECT_FLOAT_EQ(1225.0f, Cam().transform.position.x);

    Cam().transform.position.z = -1075.0f;
    Update(0.1f, {InputKeys::Up});
    EXPECT_FLOAT_EQ(-1075.0f, Cam().transform.position.z);
    Cam().transform.position.z = 1949.0f;
    Update(0.1f, {InputKeys::Down});
    EXPECT_FLOAT_EQ(1999.0f, Cam().transform.position.z);
}

TEST_F(CameraTest, AShakeDisplacesTheDrawnCameraStepByStepAndPutsItBack)
{
    Update(0.0f);
    CoreHit(5);
    const glm::vec3 start = Cam().transform.position;
    int displacements = 0;
    glm::vec3 last = start;
    // A displacement is counted when the drawn camera leaves the start right after a frame at the
    // start. So the 5 expected means five separate offsets, each more than 2 and at most 10·√2 in
    // x and z, with y untouched.
    for (int frame = 0; frame < 200 && m_drawer.GetShakesLeft() > 0; ++frame)
    {
        const glm::vec3 drawn = Draw(0.01f);
        const glm::vec3 moved = drawn - start;
        if (drawn != start && last == start)
        {
            ++displacements;
            EXPECT_GT(glm::length(moved), 2.0f);
            EXPECT_LE(glm::length(moved), 10.0f * 1.4143f);
            EXPECT_EQ(0.0f, moved.y);
        }
        last = drawn;
    }
    EXPECT_EQ(5, displacements);
    EXPECT_EQ(start, Draw(0.01f)) << "the camera drawn is the player's again";
    EXPECT_EQ(start, Cam().transform.position) << "the player's camera never shook";
}

TEST_F(CameraTest, EachShakeStepLastsAtLeastThirtyMillisecondsAndAHeldFrameKeepsIt)
{
    Update(0.0f);
    CoreHit(1);
    const glm::vec3 start = Cam().transform.position;
    const glm::vec3 displaced = Draw(0.01f);
    EXPECT_NE(start, displaced);
    // The offset survives frames that add up to 0.03 s and ends on the next 0.02 s frame.
    EXPECT_EQ(displaced, Draw(0.0f)) << "a frame with no time changes nothing";
    EXPECT_EQ(displaced, Draw(0.02f));
    EXPECT_EQ(start, Draw(0.02f)); // 0.04 s displaced
    EXPECT_EQ(0, m_drawer.GetShakesLeft());
}

TEST_F(CameraTest, TheViewLooksSixtyDegreesDownAtTheMapCentre)
{
    Update(0.0f);
    // The ground point in the middle of the view: about (0, 0, -70).
    glm::mat4 inverse = glm::inverse(Cam().projection * Cam().view);
    glm::vec4 nearPoint = inverse * glm::vec4(0.0f, 0.0f, -1.0f, 1.0f);
    glm::vec4 farPoint = inverse * glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    glm::vec3 ground = a + (b - a) * (a.y / (a.y - b.y));
    EXPECT_NEAR(0.0f, ground.x, 1e-2f);
    EXPECT_NEAR(450.0f - 900.0f / std::tan(glm::radians(60.0f)), ground.z, 0.5f);
    EXPECT_NEAR(-69.6f, ground.z, 0.5f);
}

TEST_F(CameraTest, AspectFollowsTheDisplayAndIsOneForAZeroHeight)
{
    m_driver.Ui().IO().DisplaySize = ImVec2(1024.0f, 768.0f);
    Update(0.0f);
    // In a perspective matrix, [0][0] is [1][1] divided by the aspect, here 1024/768 ≈ 1.333.
    EXPECT_NEAR(Cam().projection[1][1] / (1024.0f / 768.0f), Cam().projection[0][0], 1e-5f);

    // ImGui refuses a zero-sized display inside a frame; the controller only reads it.
    m_driver.Ui().IO().DisplaySize = ImVec2(1024.0f, 0.0f);
    // Called outside a frame so the zero height reaches the controller. The aspect then falls back
    // to 1, making the two entries equal.
    m_controller.UpdateCamera(0.0f);
    EXPECT_FLOAT_EQ(Cam().projection[1][1], Cam().projection[0][0]);
}

TEST_F(CameraTest, TheWheelAndTheZoomKeysZoomWithinTheBounds)
{
    // Binding ZoomOut to the d-pad's down lets the nav input case zoom out.
    Controls padZoom;
    padZoom.Get(ControlAction::ZoomOut).pad = PadButton::DpadDown;
    struct Case
    {
        const char* name;
        std::initializer_list<int> keys;
        float wheel;
        int navInput;
        float seconds;
        float zoom;
    } cases[] = {
        {"a notch in", {}, 1.0f, -1, 0.1f, 1.15f},
        {"two notches out", {}, -2.0f, -1, 0.1f, 1.0f / (1.15f * 1.15f)},
        {"the zoom-in key", {InputKeys::Equal}, 0.0f, -1, 0.5f, std::sqrt(2.0f)},
        {"the zoom-out key", {InputKeys::Minus}, 0.0f, -1, 0.5f, 1.0f / std::sqrt(2.0f)},
        {"the keypad's +", {InputKeys::KeypadAdd}, 0.0f, -1, 0.5f, std::sqrt(2.0f)},
        {"the keypad's -", {InputKeys::KeypadSubtract}, 0.0f, -1, 0.5f, 1.0f / std::sqrt(2.0f)},
        {"in and out at once", {InputKeys::Equal, InputKeys::KeypadSubtract}, 0.0f, -1, 0.5f, 1.0f},
        {"a bound button", {}, 0.0f, ImGuiNavInput_DpadDown, 0.5f, 1.0f / std::sqrt(2.0f)},
        {"in to the bound", {}, 20.0f, -1, 0.1f, CameraController::MaxZoom},
        {"out to the bound", {InputKeys::Minus}, 0.0f, -1, 5.0f, CameraController::MinZoom},
    };
    Update(0.0f);
    for (const Case& c : cases)
    {
        // Reset before each case, so the expected value is the factor a single update applies.
        Cam().zoom = 1.0f;
        Update(c.seconds, c.keys, c.wheel, c.navInput, padZoom);
        EXPECT_NEAR(c.zoom, Cam().zoom, 1e-4f) << c.name;
    }
}

TEST_F(CameraTest, AZoomMovesTheEyeAlongTheViewAndTheDefaultViewIsTheMatchsOwn)
{
    Update(0.0f);
    const glm::mat4 unzoomed = Cam().view;
    EXPECT_EQ(Cam().transform.position, Cam().Eye());

    Cam().zoom = 2.0f;
    Update(0.1f);
    // Halfway to the ground along the view, 60 degrees down: (0, 450, 450 - 259.8).
    EXPECT_NEAR(450.0f, Cam().Eye().y, 1e-2f);
    EXPECT_NEAR(450.0f - 450.0f / std::tan(glm::radians(60.0f)), Cam().Eye().z, 1e-2f);
    EXPECT_EQ(glm::vec3(0.0f, 900.0f, 450.0f), Cam().transform.position) << "the keys' position is kept";
    EXPECT_NE(unzoomed, Cam().view);

    Cam().zoom = 1.0f;
    Update(0.1f);
    EXPECT_EQ(unzoomed, Cam().view);
}
