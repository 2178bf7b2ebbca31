// The application's start-up, frame loop and shut-down, on recording services that write
// one shared call log.

#include "TestDoubles.h"

#include "Engine/Application.h"
#include "Engine/Screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Zorva;
using Zorva::Test::CallLog;

namespace
{
    // Records its calls and the frame times it is given.
    class RecordingScreen : public Screen
    {
    public:
        // The log pointer is the fixture's own log, which the recording services also write, so
        // the screen's calls land in one sequence between the window, device, interface and audio
        // entries.
        RecordingScreen(Application* pApplication, CallLog* pLog) : Screen(pApplication), m_pLog(pLog) {}

        // Sleeps for initTime before answering, so a test can make start-up slow or make it fail
        // through initResult.
        bool Init() override
        {
            m_pLog->push_back("Screen.Init");
            std::this_thread::sleep_for(initTime);
            return initResult;
        }
        // Records dt, then requests the close on the update whose count equals closeOnFrame. With
        // closeOnFrame 2, the second update closes the window, and that frame still renders and
        // presents before the loop ends.
        void Update(float dt) override
        {
            m_pLog->push_back("Screen.Update");
            dts.push_back(dt);
            std::this_thread::sleep_for(updateTime);
            if (static_cast<int>(dts.size()) == closeOnFrame)
                GetApplication()->GetWindow()->RequestClose();
        }
        // Render times are kept apart from update times so a test can check that both calls of one
        // frame get the same dt.
        void Render(float dt) override
        {
            m_pLog->push_back("Screen.Render");
            renderDts.push_back(dt);
        }
        void Shutdown() override { m_pLog->push_back("Screen.Shutdown"); }

        bool initResult = true;
        std::chrono::milliseconds initTime{0};
        std::chrono::milliseconds updateTime{0};
        // 0 never matches, because dts already holds at least one entry when it is compared.
        int closeOnFrame = 0;
        std::vector<float> dts;
        std::vector<float> renderDts;

    private:
        CallLog* m_pLog;
    };

    // Closes when asked, like the real window's close flag.
    class ClosableWindow : public Test::RecordingWindow
    {
    public:
        ClosableWindow(CallLog* pLog, int frames) : RecordingWindow(pLog, frames) {}
        // Open only while no close was requested and the base window still answers open, so
        // whichever ends first stops the frame loop.
        bool IsOpen() override { return !m_closeRequested && RecordingWindow::IsOpen(); }
        void RequestClose() override { m_closeRequested = true; }

    private:
        bool m_closeRequested = false;
    };

    // The recording services are the base, so they exist before the application is built from
    // them. The screen is declared after the application, so it is constructed with a live
    // application pointer.
    struct ApplicationFixture : Test::RecordingServices<ClosableWindow>
    {
        // frames is handed to the recording services; the default of 1 gives a single frame where
        // a test does not care.
        explicit ApplicationFixture(int frames = 1)
            : RecordingServices(frames), application(Config(), Services()), screen(&application, &log)
        {
        }

        static ApplicationConfig Config()
        {
            ApplicationConfig config;
            config.title = "Zorvigil";
            config.dataPath = "/nowhere";
            return config;
        }

        Application application;
        RecordingScreen screen;
    };

    // The start-up calls in order; the failure tests cut this list at the failing step with
    // Prefix.
    const CallLog StartUp = {"Window.Init", "GraphicsDevice.Init", "UserInterface.Init", "AudioEngine.Init",
                             "Screen.Init"};
    // The calls of one frame: the screen updates and renders before the device begins rendering,
    // and the window presents last.
    const CallLog Frame = {"Window.BeginFrame", "Window.PollEvents", "UserInterface.NewFrame", "Screen.Update",
                           "Screen.Render",     "GraphicsDevice.BeginRender", "UserInterface.Render",
                           "Window.Present"};
    // Shut-down begins with the screen, while the window and the other services are still up.
    const CallLog ShutDown = {"Screen.Shutdown", "Window.Shutdown", "UserInterface.Shutdown", "GraphicsDevice.Shutdown",
                              "AudioEngine.Shutdown"};

    // Concatenates the parts in the order given; for example, Join({StartUp, ShutDown}) has 5 + 5
    // = 10 entries.
    CallLog Join(std::initializer_list<CallLog> parts)
    {
        CallLog all;
        for (const CallLog& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    // Copies entries up to and including the first one equal to last; if last never appears, the
    // whole log is returned. Prefix(StartUp, "GraphicsDevice.Init") gives {"Window.Init",
    // "GraphicsDevice.Init"}.
    CallLog Prefix(const CallLog& log, const std::string& last)
    {
        CallLog prefix;
        for (const std::string& call : log)
        {
            prefix.push_back(call);
            if (call == last)
                break;
        }
        return prefix;
    }
}

TEST(Application, ConstructionDoesNoPlatformWork)
{
    // The empty log shows that construction initialises none of the services. The audio engine and
    // window passed in are the ones used, not copies.
    ApplicationFixture f;
    EXPECT_TRUE(f.log.empty());
    EXPECT_NE(f.application.GetGraphicsEngine(), nullptr);
    EXPECT_NE(f.application.GetPhysicsEngine(), nullptr);
    EXPECT_NE(f.application.GetLoader(), nullptr);
    EXPECT_EQ(f.application.GetAudioEngine(), &f.audio);
    EXPECT_EQ(f.device.GetWindow(), &f.window);
}

TEST(Application, WithoutAScreenFailsBeforeOpeningTheWindow)
{
    ApplicationFixture f;
    // Run fails with 1 before any service is initialised when no screen was set.
    EXPECT_EQ(f.application.Run(), 1);
    EXPECT_TRUE(f.log.empty());
}

// service names the one whose Init fails; lastCall is the last entry the log may hold.
struct StartUpFailure
{
    const char* service;
    const char* lastCall;
};

class ApplicationStartUpFailureTest : public testing::TestWithParam<StartUpFailure>
{
};

// A failed start-up step ends Run at once: no later step, no frame, no shut-down.
TEST_P(ApplicationStartUpFailureTest, ReturnsOneRightAfterTheFailingStep)
{
    ApplicationFixture f;
    const std::string service = GetParam().service;
    // Each Init succeeds except the one named by the parameter.
    f.window.initResult = service != "Window";
    f.device.initResult = service != "GraphicsDevice";
    f.audio.initResult = service != "AudioEngine";
    f.screen.initResult = service != "Screen";
    f.application.SetScreen(&f.screen);

    EXPECT_EQ(f.application.Run(), 1);
    EXPECT_EQ(f.log, Prefix(StartUp, GetParam().lastCall));
    EXPECT_TRUE(f.screen.dts.empty());
}

INSTANTIATE_TEST_SUITE_P(Services, ApplicationStartUpFailureTest,
                         testing::Values(StartUpFailure{"Window", "Window.Init"},
                                         StartUpFailure{"GraphicsDevice", "GraphicsDevice.Init"},
                                         StartUpFailure{"AudioEngine", "AudioEngine.Init"},
                                         StartUpFailure{"Screen", "Screen.Init"}),
                         [](const testing::TestParamInfo<StartUpFailure>& info) {
                             // The service name becomes the test name, so each parameter needs a
                             // distinct name that is a valid identifier.
                             return std::string(info.param.service);
                         });

TEST(Application, AWindowClosedAtOnceRunsNoFrameAndShutsDownInOrder)
{
    // With 0 frames the window is closed from the start, so the loop body never runs.
    ApplicationFixture f(0);
    f.application.SetScreen(&f.screen);
    EXPECT_EQ(f.application.Run(), 0);
    EXPECT_EQ(f.log, Join({StartUp, ShutDown}));
}

TEST(Application, EveryFrameRunsTheServicesInOrder)
{
    ApplicationFixture f(3);
    f.application.SetScreen(&f.screen);
    EXPECT_EQ(f.application.Run(), 0);
    EXPECT_EQ(f.log, Join({StartUp, Frame, Frame, Frame, ShutDown}));
    EXPECT_EQ(f.screen.dts, f.screen.renderDts) << "update and render of a frame get the same dt";
}

TEST(Application, ClosingTheWindowFromTheScreenEndsTheLoopAfterThatFrame)
{
    // The window would allow 100 frames; the screen's close request on frame 2 is what ends the
    // loop.
    ApplicationFixture f(100);
    f.screen.closeOnFrame = 2;
    f.application.SetScreen(&f.screen);
    EXPECT_EQ(f.application.Run(), 0);
    EXPECT_EQ(f.log, Join({StartUp, Frame, Frame, ShutDown}));
}

// dt is the raw time since the previous frame: loading is not part of the first one.
TEST(Application, FrameTimeExcludesLoadingAndFollowsTheWallClock)
{
    ApplicationFixture f(3);
    // 400 ms of init and 30 ms per update. The first dt under 0.2 s shows that the clock starts
    // after start-up, and the later ones of at least 0.03 s show that each dt covers the previous
    // frame's work.
    f.screen.initTime = std::chrono::milliseconds(400);
    f.screen.updateTime = std::chrono::milliseconds(30);
    f.application.SetScreen(&f.screen);
    ASSERT_EQ(f.application.Run(), 0);
    ASSERT_EQ(f.screen.dts.size(), 3u);
    EXPECT_GE(f.screen.dts[0], 0.0f);
    EXPECT_LT(f.screen.dts[0], 0.2f) << "the first frame must not carry the 0.4 s of loading";
    EXPECT_GE(f.screen.dts[1], 0.03f);
    EXPECT_GE(f.screen.dts[2], 0.03f);
}
