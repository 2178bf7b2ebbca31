// The game's screen: asset loading at start-up and the layer state machine, with the real
// layers on recording services and a headless user interface.
//
// [SECTION] Start-up
// [SECTION] Switching
// [SECTION] Matches: pause, quit, results, shut-down
// [SECTION] Options and records

#include "HeadlessImGui.h"
#include "ScreenText.h"
#include "TestDoubles.h"
#include "UiDriver.h"

#include "Engine/Application.h"
#include "Zorvigil/Controls/InputKeys.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Zorvigil/Screen/ApplicationScreen.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <glm/vec3.hpp>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Zorva;
using Zorva::Test::CallLog;
using Zorva::Test::HeadlessImGui;

namespace
{
    constexpr float Dt = 1.0f / 60.0f;

    // Loads nothing from disk: prints each load to standard output, so its order against the
    // console lines of the layers shows, hands out ids as the loaders would (meshes after the
    // built-in cube from 1, clips from 1) and fails on one chosen path.
    class TestScreen : public ApplicationScreen
    {
    public:
        using ApplicationScreen::ApplicationScreen;

        std::string failPath;
        std::vector<std::string> loads;

    protected:
        bool LoadAsset(const AssetFile& file, uint32_t* id) override
        {
            std::printf("Load %s\n", file.path);
            loads.push_back(file.path);
            if (file.path == failPath)
                return false;
            *id = file.kind == AssetKind::Model ? ++m_meshes : ++m_clips;
            return true;
        }

    private:
        uint32_t m_meshes = 0;
        uint32_t m_clips = 0;
    };

    // Clip ids the test screen gives the sounds the game layer stops when a match ends.
    constexpr uint32_t MusicClip = 1;
    constexpr uint32_t NextWaveClip = 4;
    constexpr uint32_t ExplosionClip = 5;
    constexpr uint32_t TowerBuildClip = 6;
    const std::vector<uint32_t> MatchSoundsStopped = {MusicClip, NextWaveClip, ExplosionClip, TowerBuildClip};

    // A click waits for a window shown for the first time, then leaves the mouse off the menus.
    Zorva::Test::ClickPacing ScreenClickPacing()
    {
        Zorva::Test::ClickPacing pacing;
        pacing.framesToAppear = 2;
        pacing.restAfter = true;
        return pacing;
    }

    class ScreenTest : public testing::Test, protected Zorva::Test::RecordingServices<>
    {
    protected:
        ScreenTest()
            : RecordingServices(1000000), application(Config(), Services()), ui(1280.0f, 720.0f),
              driver([this](float dt) { ApplicationFrame(dt); }, ScreenClickPacing())
        {
            ui.IO().KeyMap[ImGuiKey_Escape] = InputKeys::Escape;
            application.GetGraphicsEngine()->Init();
            screen = std::make_unique<TestScreen>(&application);
            application.SetScreen(screen.get());
            userInterface.pImGui = &ui;
        }

        // The audio engine would own the decoded samples for the run; the recording double only keeps them.
        ~ScreenTest() override
        {
            for (AudioClip& clip : audio.clips)
                delete[] clip.samples;
        }

        static ApplicationConfig Config()
        {
            ApplicationConfig config;
            config.dataPath = "/nonexistent-zorvigil-data";
            return config;
        }

        // Init with its console output.
        std::string InitScreen(bool expected = true)
        {
            testing::internal::CaptureStdout();
            EXPECT_EQ(screen->Init(), expected);
            return testing::internal::GetCapturedStdout();
        }

        // One frame as the application runs it, on the doubles.
        void ApplicationFrame(float dt)
        {
            userInterface.frameTime = dt;
            application.RunFrame(dt);
        }

        // The same, read back by the driver.
        void Frame(float dt = Dt) { driver.Frame(dt); }

        // Frames with their console output.
        std::string Frames(int count, float dt = Dt)
        {
            testing::internal::CaptureStdout();
            for (int i = 0; i < count; ++i)
                Frame(dt);
            return testing::internal::GetCapturedStdout();
        }

        void Click(const std::string& label) { ASSERT_TRUE(driver.Click(label)) << "no \"" << label << "\" on screen"; }

        // Escape held for one frame, as the GLFW backend reports it.
        void PressEscape()
        {
            driver.HoldKey(InputKeys::Escape, true);
            Frame();
            driver.HoldKey(InputKeys::Escape, false);
        }

        // Main menu -> settings, shown and settled (within the caller's capture of the output).
        void OpenSettings()
        {
            driver.Frames(2);
            Click("Start Game");
            driver.Frames(2);
        }

        // Main menu -> settings -> a match with the default settings (3 waves, P5).
        std::string StartDefaultMatch()
        {
            testing::internal::CaptureStdout();
            OpenSettings();
            Click("Start Game");
            Frame();
            return testing::internal::GetCapturedStdout();
        }

        // A default match lost with `coins` left, its end screen read, then back to the main menu.
        void LoseAMatchAndGoBack(float coins)
        {
            StartDefaultMatch();
            World().coins = coins;
            World().lives = 0;
            Frames(2);
            char line[64];
            std::snprintf(line, sizeof line, "You had %.2f coins when you lost", coins);
            ASSERT_TRUE(driver.Text().Contains(line)) << line;
            Click("Go back to main menu");
            Frames(2);
        }

        // Plays until the first ship is out, or gives up after a minute of game time.
        void PlayUntilShipsFly()
        {
            testing::internal::CaptureStdout();
            for (int i = 0; i < 64 * 60 && World().ships.Count() == 0; ++i)
                Frame();
            for (int i = 0; i < 64; ++i)
                Frame();
            testing::internal::GetCapturedStdout();
        }

        // The layer's window was submitted in the last frame (shown or, the first time, measured).
        static bool Submitted(const char* window)
        {
            ImGuiWindow* pWindow = ImGui::FindWindowByName(window);
            return pWindow != nullptr && pWindow->Active;
        }

        GameWorld& World() { return screen->GetGameLayer().GetMatch().GetWorld(); }
        LayerState& State() { return screen->GetLayerState(); }

        std::vector<glm::vec3> ShipPositions()
        {
            std::vector<glm::vec3> positions;
            for (Handle<Ship> ship : World().ships)
                positions.push_back(ship->physics.GetPosition());
            return positions;
        }

        Application application;
        HeadlessImGui ui;
        std::unique_ptr<TestScreen> screen;
        Zorva::Test::UiDriver driver;
    };

    std::string AllLoads()
    {
        std::string lines;
        for (const AssetFile& file : AssetTable)
            lines += std::string("Load ") + file.path + "\n";
        return lines;
    }
}

// [SECTION] Start-up

TEST_F(ScreenTest, InitEntersTheMainMenuOnceBeforeLoadingEveryAssetInTableOrder)
{
    const std::string output = InitScreen();
    EXPECT_EQ(output, "Switched to MainMenuLayer\n" + AllLoads());

    const Resources& r = screen->GetResources();
    const uint32_t models[] = {r.speederBModel,   r.cargoAModel,     r.speederAModel, r.turretBaseModel,
                               r.turretGun1Model, r.turretGun2Model, r.gateModel,     r.hangarModel,
                               r.meteorModel};
    const uint32_t sounds[] = {r.musicSound,     r.gameOverSound,   r.winGameSound, r.nextWaveSound,
                               r.explosionSound, r.towerBuildSound, r.laserSound,   r.towerUpgradeSound};
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(models[i], i + 1) << AssetTable[i].path;
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(sounds[i], i + 1) << AssetTable[9 + i].path;

    // The state machine never enters the first layer by itself.
    EXPECT_EQ(Frames(3), "");
    EXPECT_TRUE(driver.Text().Contains("Quit Game"));
}

TEST_F(ScreenTest, AssetTableNamesTheGamesFiles)
{
    const char* const expected[] = {
        "/Models/craft_speederB.obj",      "/Models/craft_cargoA.obj",    "/Models/craft_speederA.obj",
        "/Models/turret_base.obj",         "/Models/turret_gun1.obj",     "/Models/turret_gun2.obj",
        "/Models/gate_complex.obj",        "/Models/hangar_roundB.obj",   "/Models/meteor_detailed.obj",
        "/Audio/nightdrone-endgame.ogg",   "/Audio/GameOver.ogg",         "/Audio/WinGame.ogg",
        "/Audio/NextWave.ogg",             "/Audio/explosionCrunch_000.ogg", "/Audio/TowerBuild.ogg",
        "/Audio/laserSmall_000.ogg",       "/Audio/TowerUpgrade.ogg",
    };
    ASSERT_EQ(std::size(AssetTable), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_STREQ(AssetTable[i].path, expected[i]);
        EXPECT_EQ(AssetTable[i].kind, i < 9 ? AssetKind::Model : AssetKind::Sound) << expected[i];
    }
}

class ScreenLoadFailureTest : public ScreenTest, public testing::WithParamInterface<int>
{
};

// Every asset must load, even the laser that nothing plays: the first failure ends start-up
// and the remaining ids stay 0.
TEST_P(ScreenLoadFailureTest, StopsAtTheFirstFailingLoad)
{
    const int failing = GetParam();
    screen->failPath = AssetTable[failing].path;
    const std::string output = InitScreen(false);

    std::string expected = "Switched to MainMenuLayer\n";
    for (int i = 0; i <= failing; ++i)
        expected += std::string("Load ") + AssetTable[i].path + "\n";
    EXPECT_EQ(output, expected);

    Resources loaded = screen->GetResources();
    for (int i = 0; i < static_cast<int>(std::size(AssetTable)); ++i)
    {
        const uint32_t id = loaded.*AssetTable[i].id;
        if (i < failing)
            EXPECT_NE(id, 0u) << AssetTable[i].path;
        else
            EXPECT_EQ(id, 0u) << AssetTable[i].path;
    }
}

INSTANTIATE_TEST_SUITE_P(Assets, ScreenLoadFailureTest,
                         testing::Values(0, 4, 8, 9, 15, 16),
                         [](const testing::TestParamInfo<int>& info) {
                             std::string name = std::filesystem::path(AssetTable[info.param].path).stem().string();
                             for (char& c : name)
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The screen's own loading goes through the application's loader: with nothing in the data
// folder the first model fails and nothing reaches the graphics engine.
TEST_F(ScreenTest, RealLoaderFailsAtTheFirstMissingModel)
{
    auto realScreen = std::make_unique<ApplicationScreen>(&application);
    const size_t meshesBefore = device.meshes.size();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(realScreen->Init());
    EXPECT_NE(testing::internal::GetCapturedStderr(), "") << "the loader says what failed";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to MainMenuLayer\n");
    EXPECT_EQ(device.meshes.size(), meshesBefore);
    for (const AssetFile& file : AssetTable)
        EXPECT_EQ(realScreen->GetResources().*file.id, 0u) << file.path;
    EXPECT_TRUE(audio.clips.empty());
}

namespace
{
    // A data folder of the game's layout with tiny stand-ins: model i is one triangle whose
    // first corner lies at x = i, every sound is the loader's small mono test file.
    class TinyDataFolder
    {
    public:
        TinyDataFolder()
        {
            static int s_count = 0;
            m_root = std::filesystem::temp_directory_path() /
                     ("zorvigil-screen-" + std::to_string(::getpid()) + "-" + std::to_string(++s_count));
            std::filesystem::create_directories(m_root / "Models");
            std::filesystem::create_directories(m_root / "Audio");
            const std::filesystem::path sound = std::filesystem::path(__FILE__).parent_path().parent_path() / "data" /
                                                "LoaderMono.ogg";
            int model = 0;
            for (const AssetFile& file : AssetTable)
            {
                const std::filesystem::path path = m_root / std::string(file.path).substr(1);
                if (file.kind == AssetKind::Sound)
                {
                    std::filesystem::copy_file(sound, path);
                    continue;
                }
                std::FILE* pFile = std::fopen(path.c_str(), "w");
                std::fprintf(pFile, "v %d 0 0\nv %d 1 0\nv %d 0 1\nf 1 2 3\n", model, model, model);
                std::fclose(pFile);
                ++model;
            }
        }
        ~TinyDataFolder() { std::filesystem::remove_all(m_root); }

        std::string Path() const { return m_root.string(); }
        void Remove(const char* path) { std::filesystem::remove(m_root / std::string(path).substr(1)); }

    private:
        std::filesystem::path m_root;
    };

    // The game's screen with the real loaders over a data folder, on the test's services.
    struct RealLoadingScreen
    {
        RealLoadingScreen(const TinyDataFolder& data, const ApplicationServices& services)
            : dataPath(data.Path()), application(Config(dataPath), services),
              screen(std::make_unique<ApplicationScreen>(&application))
        {
        }

        static ApplicationConfig Config(const std::string& path)
        {
            ApplicationConfig config;
            config.dataPath = path.c_str();
            return config;
        }

        std::string dataPath;
        Application application;
        std::unique_ptr<ApplicationScreen> screen;
    };
}

// The screen's own loading, through the application's loader: models become meshes of the
// graphics engine, sounds clips of the audio engine, each id in its own field.
TEST_F(ScreenTest, RealLoadersFillTheTableFromTheDataFolder)
{
    TinyDataFolder data;
    RealLoadingScreen real(data, Services());
    ApplicationScreen* realScreen = real.screen.get();

    testing::internal::CaptureStdout();
    const bool started = realScreen->Init();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to MainMenuLayer\n");
    ASSERT_TRUE(started);

    const Resources& r = realScreen->GetResources();
    for (size_t i = 0; i < std::size(AssetTable); ++i)
    {
        const uint32_t id = r.*AssetTable[i].id;
        if (AssetTable[i].kind == AssetKind::Model)
        {
            ASSERT_LT(id, device.meshes.size()) << AssetTable[i].path;
            EXPECT_EQ(device.meshes[id].vertices.at(0).position.x, static_cast<float>(i)) << AssetTable[i].path;
        }
        else
        {
            EXPECT_EQ(id, static_cast<uint32_t>(i - 8)) << AssetTable[i].path << ": clips are numbered in load order";
        }
    }
    EXPECT_EQ(audio.clips.size(), 8u);
}

// A missing sound that nothing plays still fails start-up; the loads after it never happen.
TEST_F(ScreenTest, RealLoadersFailWithoutTheLaserSound)
{
    TinyDataFolder data;
    data.Remove("/Audio/laserSmall_000.ogg");
    RealLoadingScreen real(data, Services());
    ApplicationScreen* realScreen = real.screen.get();

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(realScreen->Init());
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(audio.clips.size(), 6u);
    EXPECT_EQ(realScreen->GetResources().towerBuildSound, 6u);
    EXPECT_EQ(realScreen->GetResources().laserSound, 0u);
    EXPECT_EQ(realScreen->GetResources().towerUpgradeSound, 0u);
}

// [SECTION] Switching

// The first frame of the program already shows the menu over the turning map: never a frame of
// bare clear colour. The map moves from frame to frame.
TEST_F(ScreenTest, TheMainMenuShowsInItsFirstFrameOverAMovingMap)
{
    InitScreen();
    Frame();
    ImGuiWindow* pMenu = ImGui::FindWindowByName("MainMenu");
    ASSERT_NE(pMenu, nullptr);
    EXPECT_FALSE(pMenu->Hidden);
    EXPECT_TRUE(driver.Text().Contains("Start Game"));
    const Resources& r = screen->GetResources();
    auto count = [this](uint32_t mesh) {
        int n = 0;
        for (const RenderCommand& command : device.draws)
            n += command.meshId == mesh ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(r.hangarModel), 1) << "the core";
    EXPECT_EQ(count(r.gateModel), 8) << "every portal";
    EXPECT_GT(count(r.meteorModel), 0);
    EXPECT_GT(count(0), 100) << "stars and glows";
    const glm::mat4 view = device.draws.front().view;
    Frames(32);
    EXPECT_NE(device.draws.front().view, view) << "the view turns";
}

// The menus reached from the main menu keep its map behind them instead of a flat colour.
TEST_F(ScreenTest, MenusFromTheMainMenuShowTheMapBehindThem)
{
    InitScreen();
    Frame();
    const uint32_t core = screen->GetResources().hangarModel;
    for (int layer : {GameSettings, Credits, Options})
    {
        State().SetState(layer);
        testing::internal::CaptureStdout();
        Frame();
        testing::internal::GetCapturedStdout();
        int cores = 0;
        for (const RenderCommand& command : device.draws)
            cores += command.meshId == core ? 1 : 0;
        EXPECT_EQ(cores, 1) << "layer " << layer;
        State().SetState(MainMenu);
        testing::internal::CaptureStdout();
        Frame();
        testing::internal::GetCapturedStdout();
    }
}

TEST_F(ScreenTest, ARequestTakesEffectAtTheNextUpdateAndTheLastOneWins)
{
    InitScreen();
    State().SetState(Credits);
    State().SetState(GameSettings);
    EXPECT_EQ(State().active, MainMenu);
    EXPECT_EQ(Frames(1), "Switched to GameSettingsLayer\n");
    EXPECT_EQ(State().active, GameSettings);
    EXPECT_TRUE(Submitted("GameSettingMenu"));
    EXPECT_FALSE(Submitted("MainMenu"));

    // Asking for the layer already active again is no switch at all.
    State().SetState(Credits);
    State().SetState(GameSettings);
    EXPECT_EQ(Frames(2), "");
}

TEST_F(ScreenTest, MenusLeadFromOneToAnother)
{
    InitScreen();
    Frame();
    Frame();
    testing::internal::CaptureStdout();
    Click("Credits");
    Frame();
    Click("Go back");
    Frame();
    Click("Start Game");
    Frame();
    Click("Go Back");
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Switched to CreditsLayer\n"
              "Switched to MainMenuLayer\n"
              "Switched to GameSettingsLayer\n"
              "Switched to MainMenuLayer\n");
}

TEST_F(ScreenTest, StartGameHandsTheChosenSettingsToANewMatch)
{
    InitScreen();
    testing::internal::CaptureStdout();
    OpenSettings();
    Click("5   Waves    (Easy)");
    // P1 and P3 on, P5 off: the portal buttons read "P" in grid order P1 ... P8.
    std::vector<Zorva::Test::ScreenTextRun> portals = driver.Text().FindAll("P");
    ASSERT_EQ(portals.size(), 8u);
    for (int k : {1, 3, 5})
    {
        const ImVec2 at = driver.Text().FindAll("P").at(static_cast<size_t>(k - 1)).Centre();
        driver.ClickAt(at);
    }
    Click("Start Game");
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Switched to GameSettingsLayer\n"
              "Switched to GameLayer, with a win condition of 5 waves\n");
    EXPECT_EQ(screen->GetGameLayer().GetMatch().GetFlow().GetWinCondition(), 5);
    EXPECT_EQ(World().portals.Count(), 2) << "P1 and P3";
    ASSERT_EQ(audio.played.size(), 1u);
    EXPECT_EQ(audio.played[0].clipId, MusicClip);
    EXPECT_TRUE(audio.played[0].loop);
}

// A seed typed in the settings is the match's; the results show it and "Play this match again"
// starts the very same match (settings and seed) once more.
TEST_F(ScreenTest, ATypedSeedIsPlayedAndPlayThisMatchAgainPlaysItOnceMore)
{
    InitScreen();
    testing::internal::CaptureStdout();
    OpenSettings();
    Click("10  Waves    (Medium)");
    driver.ClickAt(driver.Text().FindAll("P").at(0).Centre()); // P1 besides P5
    Click("a new one");
    driver.Type("4000000123");
    Click("Start Game");
    Frame();
    testing::internal::GetCapturedStdout();
    const Match& match = screen->GetGameLayer().GetMatch();
    const MatchSettings played{10, 1 | 16, 4000000123u};
    auto same = [](const MatchSettings& a, const MatchSettings& b) {
        return a.winCondition == b.winCondition && a.portalLocations == b.portalLocations && a.seed == b.seed;
    };
    ASSERT_TRUE(same(match.GetSettings(), played)) << match.GetSettings().seed;
    Frames(120);
    const int64_t steps = match.GetStepCount();
    const uint64_t hash = match.StateHash();

    World().lives = 0;
    Frames(3); // the window grows to its content in its second frame
    ASSERT_TRUE(driver.Text().Contains("Seed: 4000000123"));
    testing::internal::CaptureStdout();
    Click("Play this match again");
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to GameLayer, with a win condition of 10 waves\n");
    EXPECT_TRUE(same(match.GetSettings(), played)) << match.GetSettings().seed;
    testing::internal::CaptureStdout();
    while (match.GetStepCount() < steps)
        Frame();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(match.StateHash(), hash) << "the same match, step for step";

    // A match started from the settings with the field left empty gets a seed of its own.
    World().lives = 0;
    Frames(2);
    Click("Go back to main menu");
    Frames(2);
    testing::internal::CaptureStdout();
    OpenSettings();
    Click("Start Game");
    Frame();
    testing::internal::GetCapturedStdout();
    EXPECT_NE(match.GetSettings().seed, played.seed);
}

// The main menu's daily challenge plays the day's settings and seed; its end keeps the day's
// best, shown on the results and under the button.
TEST_F(ScreenTest, TheDailyChallengePlaysTheDaysMatchAndKeepsItsBest)
{
    const std::string folder = testing::TempDir() + "zorvigil-screen-daily";
    std::filesystem::remove_all(folder);
    UserProfile profile("", folder);
    screen->SetUserProfile(&profile);
    screen->SetReplayFolder(folder + "/replays");
    screen->GetMainMenuLayer().SetClock(static_cast<std::time_t>(20800) * 86400 + 3600); // 2026-12-13, 01:00 UTC
    InitScreen();
    driver.Frames(2);

    auto playAndLoseAt = [&](int wave) {
        testing::internal::CaptureStdout();
        Click("Daily challenge: 10 waves, 3 portals");
        Frame();
        const MatchSettings& settings = screen->GetGameLayer().GetMatch().GetSettings();
        EXPECT_EQ(settings.winCondition, 10);
        EXPECT_EQ(settings.portalLocations, 1 | 8 | 64);
        EXPECT_EQ(settings.seed, 20261213u);
        World().wave = wave;
        World().lives = 0;
        for (int i = 0; i < 3; ++i)
            Frame(); // the end, the results, their window grown to its content
        testing::internal::GetCapturedStdout();
    };
    playAndLoseAt(4);
    EXPECT_TRUE(driver.Text().Contains("Daily challenge 2026-12-13 best: lost at wave 4 (new!)"));
    Click("Go back to main menu");
    Frames(2);
    EXPECT_TRUE(driver.Text().Contains("Today's best: lost at wave 4"));

    playAndLoseAt(3);
    EXPECT_TRUE(driver.Text().Contains("Daily challenge 2026-12-13 best: lost at wave 4"));
    EXPECT_FALSE(driver.Text().Contains("(new!)"));
    // The same match again is not the day's try: only the menu's button starts one.
    Click("Play this match again");
    Frame();
    World().wave = 9;
    World().lives = 0;
    Frames(2);
    ASSERT_NE(profile.GetDailyBest("2026-12-13"), nullptr);
    EXPECT_EQ(profile.GetDailyBest("2026-12-13")->wave, 4);

    // Each record keeps the replay of the match that set it: the day's the first match's, the
    // length's and places' the last one's, which went further.
    ASSERT_NE(profile.GetMatchRecords().Get(10, 1 | 8 | 64), nullptr);
    EXPECT_EQ(profile.GetMatchRecords().Get(10, 1 | 8 | 64)->record.wave, 9);
    auto textOf = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ReplayStore& replays = screen->GetReplayStore();
    const std::string last = textOf(replays.GetFolder() + "/" + screen->GetGameLayer().GetLastReplay());
    ASSERT_FALSE(last.empty());
    const std::string daily = textOf(replays.RecordReplayPath(DailyRecordName("2026-12-13")));
    ASSERT_FALSE(daily.empty());
    EXPECT_NE(daily, last);
    EXPECT_EQ(textOf(replays.RecordReplayPath(MatchRecordName(10, 1 | 8 | 64))), last);

    // Both on the records screen, the day's first.
    Click("Go back to main menu");
    Frames(2);
    Click("Records");
    Frames(2);
    EXPECT_EQ(State().active, Records);
    EXPECT_TRUE(driver.Shows("Daily challenge 2026-12-13"));
    EXPECT_TRUE(driver.Shows("10 waves, P1 P4 P7"));

    UserProfile reloaded("", folder);
    reloaded.Load();
    ASSERT_NE(reloaded.GetDailyBest("2026-12-13"), nullptr);
    EXPECT_EQ(reloaded.GetDailyBest("2026-12-13")->wave, 4) << "kept on disk for the next run";
    std::filesystem::remove_all(folder);
}

TEST_F(ScreenTest, EverySettingsVisitStartsFromTheLastChoice)
{
    InitScreen();
    State().SetState(GameSettings);
    Frames(2);
    EXPECT_EQ(screen->GetGameSettingsLayer().GetWinCondition(), MatchLength::TwoWaves) << "the first visit";
    EXPECT_EQ(screen->GetGameSettingsLayer().GetPortalLocations(), 16);
    Click("Endless mode (Impossible)");
    ASSERT_EQ(screen->GetGameSettingsLayer().GetWinCondition(), MatchLength::Endless);
    Click("Go Back");
    Frames(2);
    State().SetState(GameSettings);
    Frames(2);
    EXPECT_EQ(screen->GetGameSettingsLayer().GetWinCondition(), MatchLength::Endless);
    EXPECT_EQ(screen->GetGameSettingsLayer().GetPortalLocations(), 16);

    testing::internal::CaptureStdout();
    Click("Start Game");
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to GameLayer, with a win condition of 21 waves\n");
    EXPECT_EQ(World().portals.Count(), 1);
}

// [SECTION] Matches: pause, quit, results, shut-down

TEST_F(ScreenTest, WhilePausedTheMatchIsFrozenAndContinueResumesIt)
{
    InitScreen();
    StartDefaultMatch();
    PlayUntilShipsFly();
    ASSERT_GT(World().ships.Count(), 0);
    ASSERT_GT(device.draws.size(), 0u) << "the match draws its scene";

    PressEscape();
    // The pause menu is drawn in the frame that asked for it, over the match, frozen.
    EXPECT_EQ(State().requested, Pause);
    EXPECT_TRUE(Submitted("PauseMenu"));
    EXPECT_FALSE(device.draws.empty());

    // A removal made before the pause waits for the match's next flush.
    const int ships = World().ships.Count();
    for (Handle<Ship> ship : World().ships)
    {
        World().ships.Remove(ship);
        break;
    }
    const std::vector<glm::vec3> positions = ShipPositions();
    const int wave = World().wave;
    const float coins = World().coins;

    const std::string paused = Frames(1, 1.0f);
    EXPECT_EQ(paused, "Switched to PauseLayer\n");
    const std::vector<RenderCommand> frozen = device.draws;
    int shipDraws = 0;
    for (const RenderCommand& command : frozen)
        shipDraws += command.meshId == screen->GetResources().speederBModel ||
                             command.meshId == screen->GetResources().cargoAModel ||
                             command.meshId == screen->GetResources().speederAModel
                         ? 1
                         : 0;
    EXPECT_EQ(shipDraws, static_cast<int>(positions.size())) << "every ship still in play shows behind the menu";

    EXPECT_EQ(Frames(49, 1.0f), "");
    // Frame after frame the same picture: nothing of the match moves while paused.
    ASSERT_EQ(device.draws.size(), frozen.size());
    for (size_t i = 0; i < frozen.size(); ++i)
    {
        EXPECT_EQ(device.draws[i].meshId, frozen[i].meshId);
        EXPECT_EQ(device.draws[i].model, frozen[i].model);
        EXPECT_EQ(device.draws[i].color, frozen[i].color);
    }
    EXPECT_EQ(World().ships.Count(), ships) << "pools are not flushed while paused";
    EXPECT_EQ(ShipPositions(), positions) << "neither physics nor the ships move while paused";
    EXPECT_EQ(World().wave, wave);
    EXPECT_EQ(World().coins, coins);

    testing::internal::CaptureStdout();
    Click("Continue");
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "resuming starts no new match";
    EXPECT_EQ(State().active, Game);
    EXPECT_EQ(World().ships.Count(), ships - 1) << "the first frame back flushes";
    EXPECT_TRUE(audio.stopped.empty()) << "the match was never reset";
    EXPECT_FALSE(device.draws.empty());
}

TEST_F(ScreenTest, EscapeInThePauseMenuResumes)
{
    InitScreen();
    StartDefaultMatch();
    PressEscape();
    EXPECT_EQ(Frames(1), "Switched to PauseLayer\n");
    ASSERT_EQ(State().active, Pause);
    testing::internal::CaptureStdout();
    PressEscape();
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(State().active, Game);
    EXPECT_EQ(World().portals.Count(), 1);
    EXPECT_TRUE(audio.stopped.empty());
}

TEST_F(ScreenTest, TheZoomIsKeptThroughThePauseAndFrozenWhilePaused)
{
    InitScreen();
    StartDefaultMatch();
    const Camera& camera = screen->GetGameLayer().GetCamera();
    driver.HoldKey(InputKeys::Equal, true);
    Frames(30);
    driver.HoldKey(InputKeys::Equal, false);
    Frame();
    const float zoom = camera.zoom;
    ASSERT_GT(zoom, 1.3f);

    PressEscape();
    EXPECT_EQ(Frames(1), "Switched to PauseLayer\n");
    driver.HoldKey(InputKeys::Minus, true);
    Frames(30);
    driver.HoldKey(InputKeys::Minus, false);
    EXPECT_EQ(camera.zoom, zoom) << "the paused match's view does not move";
    PressEscape();
    Frame();
    ASSERT_EQ(State().active, Game);
    EXPECT_EQ(camera.zoom, zoom);
}

// The library repeats a held key after a short delay; only the press counts.
TEST_F(ScreenTest, EscapeHeldForASecondPausesOnceAndReleasedAndPressedAgainResumes)
{
    InitScreen();
    StartDefaultMatch();
    driver.HoldKey(InputKeys::Escape, true);
    const std::string held = Frames(64);
    driver.HoldKey(InputKeys::Escape, false);
    Frame();
    EXPECT_EQ(held, "Switched to PauseLayer\n");
    EXPECT_EQ(State().active, Pause);
    EXPECT_EQ(State().requested, Pause);

    testing::internal::CaptureStdout();
    driver.HoldKey(InputKeys::Escape, true);
    for (int i = 0; i < 64; ++i)
        Frame();
    driver.HoldKey(InputKeys::Escape, false);
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "back in the match, no new one";
    EXPECT_EQ(State().active, Game);
    EXPECT_EQ(State().requested, Game);
}

TEST_F(ScreenTest, QuitFromThePauseMenuAbandonsTheMatchWithoutResults)
{
    InitScreen();
    StartDefaultMatch();
    PlayUntilShipsFly();
    PressEscape();
    Frames(1);
    testing::internal::CaptureStdout();
    Click("Quit");
    Frame();
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to MainMenuLayer\n");
    EXPECT_EQ(audio.stopped, MatchSoundsStopped);
    EXPECT_EQ(World().ships.Count(), 0);
    EXPECT_EQ(World().portals.Count(), 0);
    EXPECT_EQ(World().wave, 0);
    EXPECT_TRUE(driver.Text().Contains("Quit Game"));
}

struct EndScreenCase
{
    const char* name;
    bool won; // the screen asks for the victory layer; otherwise the last life is lost
    MatchResults results;
    const char* switched;
    const char* shown;
};

void PrintTo(const EndScreenCase& c, std::ostream* os) { *os << c.name; }

class ScreenEndTest : public ScreenTest, public testing::WithParamInterface<EndScreenCase>
{
};

// Only the end layer entered receives the results, read before the match was reset; it leads
// back to the main menu.
TEST_P(ScreenEndTest, AnEndedMatchHandsItsResultsToItsEndScreen)
{
    const EndScreenCase& c = GetParam();
    InitScreen();
    StartDefaultMatch();
    World().wave = c.results.maxWave;
    World().coins = c.results.coins;
    World().totalCoins = c.results.totalCoins;
    World().towersPlaced = c.results.towers;
    if (c.won)
        State().SetState(Win);
    else
        World().lives = 0;

    EXPECT_EQ(Frames(2), c.switched);
    const ResultsLayer& entered = c.won ? screen->GetWinLayer() : screen->GetGameOverLayer();
    const ResultsLayer& other = c.won ? screen->GetGameOverLayer() : screen->GetWinLayer();
    const MatchResults& results = entered.GetResults();
    EXPECT_EQ(results.maxWave, c.results.maxWave);
    EXPECT_FLOAT_EQ(results.coins, c.results.coins);
    EXPECT_FLOAT_EQ(results.totalCoins, c.results.totalCoins);
    EXPECT_EQ(results.towers, c.results.towers);
    EXPECT_EQ(other.GetResults().maxWave, 0) << "only the layer entered receives the results";
    EXPECT_TRUE(driver.Text().Contains(c.shown));
    EXPECT_EQ(World().wave, 0);
    EXPECT_EQ(World().lives, 100);
    EXPECT_EQ(audio.stopped, MatchSoundsStopped);

    testing::internal::CaptureStdout();
    Click("Go back to main menu");
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to MainMenuLayer\n");
}

INSTANTIATE_TEST_SUITE_P(
    MatchEnds, ScreenEndTest,
    testing::Values(EndScreenCase{"Lost", false, {4, 12.5f, 112.5f, 3},
                                  "Switched to GameOverLayer\nRecords: new best for 3 waves, P5: lost at wave 4\n",
                                  "You had 12.50 coins when you lost"},
                    EndScreenCase{"Won", true, {3, 40.0f, 290.0f, 7},
                                  "Switched to WinLayer\nRecords: new best for 3 waves, P5: won with 100 lives in 0:00\n", "YOU WIN"}),
    [](const testing::TestParamInfo<EndScreenCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, TheEndScreenIsDrawnOnlyOnceEnteredWithItsMatchsFigures)
{
    // The frame in which a match ends asks for the end screen, which the next update enters
    // with this match's figures. Drawn in between, it would show the previous match's.
    InitScreen();
    LoseAMatchAndGoBack(12.5f);
    StartDefaultMatch();
    World().coins = 77.0f;
    World().lives = 0;
    Frames(1); // the match ends in this frame's step
    ASSERT_EQ(GameOver, State().requested);
    EXPECT_FALSE(Submitted("GameOverMenu")) << "drawn before it was entered";
    EXPECT_EQ(Frames(1), "Switched to GameOverLayer\n");
    EXPECT_TRUE(Submitted("GameOverMenu"));
    EXPECT_FLOAT_EQ(77.0f, screen->GetGameOverLayer().GetResults().coins);
    Frames(1);
    EXPECT_TRUE(driver.Text().Contains("You had 77.00 coins when you lost"));
}

TEST_F(ScreenTest, ANewMatchAfterAnEndedOneStartsAfresh)
{
    InitScreen();
    LoseAMatchAndGoBack(5.0f);
    const std::string output = StartDefaultMatch();
    EXPECT_EQ(output, "Switched to GameSettingsLayer\nSwitched to GameLayer, with a win condition of 3 waves\n");
    EXPECT_EQ(World().coins, 50.0f);
    EXPECT_EQ(World().lives, 100);
    EXPECT_EQ(World().portals.Count(), 1);
}

struct ShutdownCase
{
    const char* name;
    bool inMatch;
    bool paused;
    bool matchReset;
};

class ScreenShutdownTest : public ScreenTest, public testing::WithParamInterface<ShutdownCase>
{
};

// Closing the window during a match (running or paused) stops its sounds and clears it.
TEST_P(ScreenShutdownTest, ResetsAMatchThatIsStillOn)
{
    const ShutdownCase& c = GetParam();
    InitScreen();
    Frame();
    if (c.inMatch)
        StartDefaultMatch();
    if (c.paused)
    {
        PressEscape();
        Frames(1);
    }
    testing::internal::CaptureStdout();
    screen->Shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    if (c.matchReset)
    {
        EXPECT_EQ(audio.stopped, MatchSoundsStopped);
        EXPECT_EQ(World().portals.Count(), 0);
    }
    else
    {
        EXPECT_TRUE(audio.stopped.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, ScreenShutdownTest,
                         testing::Values(ShutdownCase{"MainMenu", false, false, false},
                                         ShutdownCase{"Match", true, false, true},
                                         ShutdownCase{"PausedMatch", true, true, true}),
                         [](const testing::TestParamInfo<ShutdownCase>& info) { return std::string(info.param.name); });

// A pause asked for in the very last frame never took effect; the match is still the active layer.
TEST_F(ScreenTest, ShutdownRightAfterAPauseRequestStillResetsTheMatch)
{
    InitScreen();
    StartDefaultMatch();
    PressEscape();
    ASSERT_EQ(State().requested, Pause);
    ASSERT_EQ(State().active, Game);
    screen->Shutdown();
    EXPECT_EQ(audio.stopped, MatchSoundsStopped);
}

// [SECTION] Options and records

TEST_F(ScreenTest, OptionsAreReachedFromTheMainMenuAndLeadBack)
{
    InitScreen();
    Frame();
    Frame();
    testing::internal::CaptureStdout();
    Click("Options");
    Frame();
    Click("Go Back");
    Frame();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Switched to OptionsLayer\n"
              "Switched to MainMenuLayer\n");
}

TEST_F(ScreenTest, ALostEndlessMatchKeepsTheBestWaveForItsPortalCount)
{
    const std::string folder = testing::TempDir() + "zorvigil-screen-records";
    std::filesystem::remove_all(folder);
    UserProfile profile("", folder);
    screen->SetUserProfile(&profile);
    InitScreen();

    auto loseEndlessMatchAt = [&](int wave, bool endless) {
        testing::internal::CaptureStdout();
        OpenSettings();
        Click(endless ? "Endless mode (Impossible)" : "3   Waves    (Super Easy)");
        Click("Start Game");
        Frame();
        World().wave = wave;
        World().lives = 0;
        Frame();
        Frame();
        testing::internal::GetCapturedStdout();
    };

    loseEndlessMatchAt(7, true);
    EXPECT_TRUE(driver.Text().Contains("Endless record with 1 portal: wave 7 (new!)"));
    EXPECT_EQ(profile.GetBestEndlessWave(1), 7);
    Click("Go back to main menu");

    loseEndlessMatchAt(5, true);
    EXPECT_TRUE(driver.Text().Contains("Endless record with 1 portal: wave 7")) << "the record stands";
    EXPECT_FALSE(driver.Text().Contains("(new!)"));
    Click("Go back to main menu");

    loseEndlessMatchAt(9, false);
    EXPECT_FALSE(driver.Text().Contains("Endless record")) << "a match with an end keeps no record";
    EXPECT_EQ(profile.GetBestEndlessWave(1), 7);

    UserProfile reloaded("", folder);
    reloaded.Load();
    EXPECT_EQ(reloaded.GetBestEndlessWave(1), 7) << "kept on disk for the next run";
    std::filesystem::remove_all(folder);
}
