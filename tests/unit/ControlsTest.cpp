// The bindings of keys and gamepad buttons: refusals, the settings file's lines, and whole
// matches from the main menu to the results and back played with the gamepad alone and with
// the keyboard alone, through the user-interface library's navigation and key input.
//
// [SECTION] Binding and refusing
// [SECTION] The settings file
// [SECTION] The whole game by one device
// [SECTION] Options -> Controls

#include "GameUiDriver.h"
#include "HeadlessImGui.h"
#include "TestDoubles.h"
#include "UiDriver.h"

#include "Engine/Application.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Zorvigil/Controls/InputKeys.h"
#include "Zorvigil/Match/Journal.h"
#include "Zorvigil/Screen/ApplicationScreen.h"
#include "Zorvigil/User/UserSettings.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

using namespace Zorva;
using Zorva::Test::HeadlessImGui;

// [SECTION] Binding and refusing

struct RefusalCase
{
    const char* name;
    ControlAction action;
    int key;           // 0: the case binds `pad` instead
    PadButton pad;
    const char* refusal; // null: bound
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class BindingRefusalTest : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(BindingRefusalTest, SaysWhatHoldsATakenBindingAndKeepsTheOldOne)
{
    const RefusalCase& c = GetParam();
    Controls controls;
    std::string refusal;
    const bool bound = c.key != 0 ? controls.BindKey(c.action, c.key, &refusal)
                                  : controls.BindPad(c.action, c.pad, &refusal);
    EXPECT_EQ(bound, c.refusal == nullptr) << refusal;
    if (c.refusal == nullptr)
    {
        EXPECT_EQ(c.key != 0 ? controls.Get(c.action).key : 0, c.key);
        return;
    }
    EXPECT_EQ(refusal, c.refusal);
    EXPECT_EQ(controls, Controls()) << "a refused binding changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, BindingRefusalTest,
    testing::Values(
        RefusalCase{"KeyOfAnotherAction", ControlAction::Sell, 'U', PadButton::None, "U is taken by Upgrade tower"},
        RefusalCase{"CameraKeyOfWasd", ControlAction::Help, 'W', PadButton::None, "W is taken by Camera up"},
        RefusalCase{"ArrowKey", ControlAction::Help, InputKeys::Left, PadButton::None,
                    "Left is taken by the camera (arrow keys)"},
        RefusalCase{"FullscreenKey", ControlAction::Pause, InputKeys::Fullscreen, PadButton::None,
                    "F11 is taken by Fullscreen"},
        RefusalCase{"EnterPlaces", ControlAction::Upgrade, InputKeys::Enter, PadButton::None,
                    "Enter is taken by Place tower"},
        RefusalCase{"UnnamedKey", ControlAction::Upgrade, 340, PadButton::None, "That key cannot be bound"},
        RefusalCase{"ButtonOfAnotherAction", ControlAction::Pause, 0, PadButton::X,
                    "X is taken by Buy Archer Tower"},
        RefusalCase{"ButtonThatPresses", ControlAction::Sell, 0, PadButton::A, "A is taken by pressing the chosen button"},
        RefusalCase{"KeepPlacingButton", ControlAction::Sell, 0, PadButton::RB, "RB is taken by keep placing"},
        RefusalCase{"ItsOwnKeyAgain", ControlAction::Upgrade, 'U', PadButton::None, nullptr},
        RefusalCase{"AFreeKey", ControlAction::Sell, 'K', PadButton::None, nullptr}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(Controls, EveryDefaultIsBindableAndHeldByOneActionOnly)
{
    const Controls controls;
    for (int i = 0; i < ControlActionCount; ++i)
    {
        const ControlAction action = static_cast<ControlAction>(i);
        const Binding& binding = controls.Get(action);
        EXPECT_TRUE(IsBindableKey(binding.key)) << ControlInfoFor(action).label;
        EXPECT_TRUE(IsBindablePad(binding.pad)) << ControlInfoFor(action).label;
        EXPECT_EQ(controls.KeyOwner(binding.key, action), ControlAction::Count) << ControlInfoFor(action).label;
        EXPECT_EQ(controls.PadOwner(binding.pad, action), ControlAction::Count) << ControlInfoFor(action).label;
        int parsed = -1;
        ASSERT_TRUE(ParseKeyName(KeyName(binding.key), &parsed));
        EXPECT_EQ(parsed, binding.key);
    }
}

TEST(Controls, TheButtonsTooltipsNameTheirKeyAndGamepadButton)
{
    Zorva::Test::GameUiDriver game;
    for (const auto& [label, tooltip] : {std::pair{"Buy Archer Tower", "Hotkey: 1   Gamepad: X"},
                                         std::pair{"Buy Canon Tower", "Hotkey: 2   Gamepad: LB"},
                                         std::pair{"Speed x1", "Hotkey: F   Gamepad: Back"}})
    {
        Zorva::Test::ScreenTextRun run;
        ASSERT_TRUE(game.Locate(label, run)) << label;
        game.MoveMouse(run.Centre());
        game.Frame();
        EXPECT_TRUE(game.Shows(tooltip)) << label;
        game.MoveMouseAway();
        EXPECT_FALSE(game.Shows(tooltip)) << label;
    }
}

// [SECTION] The settings file

namespace
{
    class SettingsFile
    {
    public:
        SettingsFile()
        {
            char folder[] = "/tmp/zorvigil-controls.XXXXXX";
            m_dir = mkdtemp(folder);
        }
        ~SettingsFile() { std::filesystem::remove_all(m_dir); }

        std::string Path() const { return m_dir + "/settings.ini"; }
        void Write(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
        std::string Read() const
        {
            std::ostringstream text;
            text << std::ifstream(Path(), std::ios::binary).rdbuf();
            return text.str();
        }

    private:
        std::string m_dir;
    };
}

TEST(ControlsFile, RebindingsRoundTripThroughTheSettingsFile)
{
    SettingsFile file;
    UserSettings settings;
    settings.musicVolume = 40;
    std::string refusal;
    // Upgrade and sell swap keys through a free one, as a player would in the menu.
    ASSERT_TRUE(settings.controls.BindKey(ControlAction::Upgrade, 'I', &refusal)) << refusal;
    ASSERT_TRUE(settings.controls.BindKey(ControlAction::Sell, 'U', &refusal)) << refusal;
    ASSERT_TRUE(settings.controls.BindKey(ControlAction::Upgrade, InputKeys::Delete, &refusal)) << refusal;
    ASSERT_TRUE(settings.controls.BindPad(ControlAction::Sell, PadButton::DpadUp, &refusal)) << refusal;
    ASSERT_TRUE(settings.controls.BindKey(ControlAction::Help, InputKeys::F1 + 1, &refusal)) << refusal;
    settings.controls.Get(ControlAction::CameraLeft).key = 0;

    std::string error;
    ASSERT_EQ(SaveUserSettings(file.Path(), settings, &error), FileWrite::Written) << error;
    const std::string text = file.Read();
    for (const char* line : {"key_upgrade = Delete\n", "key_sell = U\n", "pad_sell = DpadUp\n", "key_help = F2\n",
                             "key_camera_left = None\n", "pad_pause = Start\n", "music_volume = 40\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;

    UserSettings read;
    EXPECT_EQ(LoadUserSettings(file.Path(), &read, &error), FileLoad::Loaded) << error;
    EXPECT_EQ(read, settings);
}

struct DamagedCase
{
    const char* name;
    const char* text;
    int damagedLine;               // 0: none
    ControlAction action;          // what the case checks after reading
    Binding expected;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class ControlsFileDamageTest : public testing::TestWithParam<DamagedCase>
{
};

TEST_P(ControlsFileDamageTest, ADamagedLineFallsBackToItsDefaultWithOneLine)
{
    const DamagedCase& c = GetParam();
    SettingsFile file;
    file.Write(std::string("music_volume = 30\n") + c.text);
    UserSettings settings;
    std::string error;
    const FileLoad load = LoadUserSettings(file.Path(), &settings, &error);
    EXPECT_EQ(settings.musicVolume, 30) << "the other lines are read";
    EXPECT_EQ(settings.controls.Get(c.action), c.expected);
    if (c.damagedLine == 0)
    {
        EXPECT_EQ(load, FileLoad::Loaded) << error;
        return;
    }
    EXPECT_EQ(load, FileLoad::Partly);
    const std::string named = "line " + std::to_string(c.damagedLine + 1) + " (";
    EXPECT_NE(error.find(named), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;

    // Whatever was read holds each binding once, so it saves and reads back whole.
    for (int i = 0; i < ControlActionCount; ++i)
    {
        const ControlAction action = static_cast<ControlAction>(i);
        EXPECT_EQ(settings.controls.KeyOwner(settings.controls.Get(action).key, action), ControlAction::Count);
        EXPECT_EQ(settings.controls.PadOwner(settings.controls.Get(action).pad, action), ControlAction::Count);
    }
    ASSERT_EQ(SaveUserSettings(file.Path(), settings, &error), FileWrite::Written) << error;
    UserSettings again;
    EXPECT_EQ(LoadUserSettings(file.Path(), &again, &error), FileLoad::Loaded) << error;
    EXPECT_EQ(again, settings);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ControlsFileDamageTest,
    testing::Values(
        DamagedCase{"UnknownKeyName", "key_pause = Banana\n", 1, ControlAction::Pause, {InputKeys::Escape, PadButton::Start}},
        DamagedCase{"LowerCaseLetter", "key_sell = k\n", 1, ControlAction::Sell, {InputKeys::Delete, PadButton::None}},
        DamagedCase{"UnknownButton", "pad_pause = Z\n", 1, ControlAction::Pause, {InputKeys::Escape, PadButton::Start}},
        DamagedCase{"ArrowKey", "key_help = Left\n", 1, ControlAction::Help, {InputKeys::F1, PadButton::None}},
        DamagedCase{"ButtonA", "pad_help = A\n", 1, ControlAction::Help, {InputKeys::F1, PadButton::None}},
        DamagedCase{"TakenByADefault", "key_sell = U\n", 1, ControlAction::Sell, {InputKeys::Delete, PadButton::None}},
        DamagedCase{"ButtonTakenByADefault", "pad_help = Start\n", 1, ControlAction::Help, {InputKeys::F1, PadButton::None}},
        DamagedCase{"TakenByAnEarlierLine", "key_help = K\nkey_sell = K\n", 2, ControlAction::Sell,
                    {InputKeys::Delete, PadButton::None}},
        // The line that loses cannot keep its default either: F1 went to Pause.
        DamagedCase{"DefaultTakenToo", "key_pause = F1\nkey_help = F1\n", 2, ControlAction::Help, {0, PadButton::None}},
        DamagedCase{"SwappedKeys", "key_upgrade = Delete\nkey_sell = U\n", 0, ControlAction::Sell, {'U', PadButton::None}},
        DamagedCase{"Unbound", "key_pause = None\npad_pause = None\n", 0, ControlAction::Pause, {0, PadButton::None}},
        DamagedCase{"FunctionKey", "key_help = F12\n", 0, ControlAction::Help, {InputKeys::F1 + 11, PadButton::None}}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// [SECTION] The whole game by one device

namespace
{
    // Loads nothing: every asset gets the next id, as in the screen's own tests.
    class NoAssetScreen : public ApplicationScreen
    {
    public:
        using ApplicationScreen::ApplicationScreen;

    protected:
        bool LoadAsset(const AssetFile& file, uint32_t* id) override
        {
            *id = file.kind == AssetKind::Model ? ++m_meshes : ++m_clips;
            return true;
        }

    private:
        uint32_t m_meshes = 0;
        uint32_t m_clips = 0;
    };

    // The real screen on recording services, driven only through the library's key and
    // navigation input: no mouse button is ever pressed.
    class OneDeviceTest : public testing::Test, protected Zorva::Test::RecordingServices<>
    {
    protected:
        OneDeviceTest()
            : RecordingServices(100000000, false), application(Config(), Services()), ui(1280.0f, 800.0f),
              driver([this](float dt) {
                  userInterface.frameTime = dt;
                  application.RunFrame(dt);
              }, Zorva::Test::ClickPacing())
        {
            application.GetGraphicsEngine()->Init();
            screen = std::make_unique<NoAssetScreen>(&application);
            application.SetScreen(screen.get());
            userInterface.pImGui = &ui;
            // A gamepad is plugged in, as the GLFW backend reports one.
            ui.IO().BackendFlags |= ImGuiBackendFlags_HasGamepad;
            // The mouse is off every window and never moves.
            ui.IO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
            testing::internal::CaptureStdout();
            EXPECT_TRUE(screen->Init());
            driver.Frames(3);
            testing::internal::GetCapturedStdout();
        }

        ~OneDeviceTest() override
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

        // The item the navigation has focused shows `label` (what is drawn, before any "###").
        bool Focused(const std::string& label)
        {
            ImGuiContext& g = *ImGui::GetCurrentContext();
            Zorva::Test::ScreenTextRun run;
            if (g.NavWindow == nullptr || g.NavId == 0 || !driver.Locate(label.substr(0, label.find("###")), run))
                return false;
            const ImRect rect = ImGui::WindowRectRelToAbs(g.NavWindow, g.NavWindow->NavRectRel[g.NavLayer]);
            return rect.Contains(run.Centre());
        }

        // Steps the focus with `step` (a navigation input, or a key when `key`) until `label`
        // has it; false after twenty steps.
        bool FocusWith(const char* label, int step, bool key)
        {
            for (int i = 0; i < 20; ++i)
            {
                if (Focused(label) && !ImGui::GetCurrentContext()->NavDisableHighlight)
                    return true;
                if (key)
                    driver.PressKey(step);
                else
                    driver.PressNav(step);
            }
            return false;
        }

        // Gamepad: down the d-pad to `label`, then A.
        void PadChoose(const char* label)
        {
            ASSERT_TRUE(FocusWith(label, ImGuiNavInput_DpadDown, false)) << label;
            driver.PressNav(ImGuiNavInput_Activate);
            driver.Frames(2);
        }

        // Keyboard: down the arrow keys to `label`, then Enter.
        void KeyChoose(const char* label)
        {
            ASSERT_TRUE(FocusWith(label, InputKeys::Down, true)) << label;
            driver.PressKey(InputKeys::Enter);
            driver.Frames(2);
        }

        void PressSlot(int slot) { driver.PressKey(slot); }

        void PushStick(int input)
        {
            driver.HoldNav(input, 1.0f);
            driver.Frame();
            driver.HoldNav(input, 0.0f);
            driver.Frame();
        }

        // Frames until the layer is entered, at most `frames`.
        bool RunUntil(int layer, int frames)
        {
            for (int i = 0; i < frames && State().active != layer; ++i)
                driver.Frame();
            return State().active == layer;
        }

        GameLayer& Layer() { return screen->GetGameLayer(); }
        GameWorld& World() { return Layer().GetMatch().GetWorld(); }
        const TowerShop& Shop() { return Layer().GetMatch().GetShop(); }
        LayerState& State() { return screen->GetLayerState(); }
        Tower* TowerAt(GridCell cell)
        {
            for (Handle<Tower> tower : World().towers)
                if (tower->gridCell == cell)
                    return &*tower;
            return nullptr;
        }

        Application application;
        HeadlessImGui ui;
        std::unique_ptr<NoAssetScreen> screen;
        Zorva::Test::UiDriver driver;
    };

    // The build of the golden 2-wave match, around the default portal, as cursor steps from
    // the layer's starting cell.
    struct Build
    {
        int kind;
        GridCell cell;
    };
    constexpr Build Builds[] = {{TowerKind::Archer, {8, 1}},  {TowerKind::Canon, {12, 0}}, {TowerKind::Archer, {8, -1}},
                                {TowerKind::Canon, {12, 1}},  {TowerKind::Canon, {12, -1}}, {TowerKind::Archer, {10, 0}}};
}

TEST_F(OneDeviceTest, AGamepadAlonePlaysFromTheMainMenuToTheResultsAndBack)
{
    PadChoose("Start Game");
    ASSERT_EQ(State().active, GameSettings);
    // The settings by the pad: endless and back to two waves, P5 off and on again.
    PadChoose("Endless mode (Impossible)");
    ASSERT_EQ(screen->GetGameSettingsLayer().GetWinCondition(), MatchLength::Endless);
    ASSERT_TRUE(FocusWith("3   Waves    (Super Easy)", ImGuiNavInput_DpadUp, false));
    driver.PressNav(ImGuiNavInput_Activate);
    ASSERT_EQ(screen->GetGameSettingsLayer().GetWinCondition(), MatchLength::TwoWaves);
    PadChoose("Start Game");
    ASSERT_EQ(State().active, Game);

    World().coins = 1000.0f;
    GridCell cursor = Layer().GetHoveredCell();
    for (const Build& build : Builds)
    {
        const int buy = build.kind == TowerKind::Archer ? ImGuiNavInput_Menu : ImGuiNavInput_FocusPrev;
        driver.PressNav(buy);
        ASSERT_TRUE(Layer().IsGamepadMode());
        ASSERT_EQ(Shop().GetPlacingKind(), build.kind);
        // Placing starts on the free cell nearest the view's centre.
        cursor = Layer().GetHoveredCell();
        for (; cursor.x != build.cell.x; cursor.x += cursor.x < build.cell.x ? 1 : -1)
            PushStick(cursor.x < build.cell.x ? ImGuiNavInput_LStickRight : ImGuiNavInput_LStickLeft);
        for (; cursor.y != build.cell.y; cursor.y += cursor.y < build.cell.y ? 1 : -1)
            PushStick(cursor.y < build.cell.y ? ImGuiNavInput_LStickDown : ImGuiNavInput_LStickUp);
        ASSERT_EQ(Layer().GetHoveredCell(), build.cell);
        // The buy button again builds on the cursor.
        driver.PressNav(buy);
        driver.Frame();
        ASSERT_NE(TowerAt(build.cell), nullptr) << build.cell.x << ", " << build.cell.y;
        EXPECT_EQ(Shop().GetPlacingKind(), 0);
    }
    EXPECT_TRUE(driver.Text().Contains("X Buy Archer Tower")) << "gamepad labels name the button";

    // Y walks through the towers; the upgrade menu takes the focus: d-pad right upgrades, and
    // A on its sell button sells.
    driver.PressNav(ImGuiNavInput_Input);
    driver.Frame();
    ASSERT_EQ(Shop().GetSelectedTowerCell(), (GridCell{8, 1}));
    driver.PressNav(ImGuiNavInput_DpadRight);
    driver.Frame();
    EXPECT_EQ(TowerAt({8, 1})->level, 2);
    driver.PressNav(ImGuiNavInput_Input);
    driver.Frame();
    ASSERT_EQ(Shop().GetSelectedTowerCell(), (GridCell{12, 0}));
    driver.PressNav(ImGuiNavInput_DpadRight);
    driver.Frame();
    EXPECT_EQ(TowerAt({12, 0})->level, 2);
    // Four more: the last tower built.
    for (int i = 0; i < 4; ++i)
        driver.PressNav(ImGuiNavInput_Input);
    driver.Frame();
    ASSERT_EQ(Shop().GetSelectedTowerCell(), (GridCell{10, 0}));
    const float coinsBefore = World().coins;
    ASSERT_TRUE(FocusWith("Sell Tower###sell", ImGuiNavInput_DpadDown, false));
    driver.PressNav(ImGuiNavInput_Activate);
    driver.Frame();
    EXPECT_EQ(TowerAt({10, 0}), nullptr);
    EXPECT_GT(World().coins, coinsBefore);

    // Every tower left to level 3: Y to each, d-pad right twice.
    World().coins = 5000.0f;
    for (int i = 0; i < 5; ++i)
    {
        driver.PressNav(ImGuiNavInput_Input);
        driver.PressNav(ImGuiNavInput_DpadRight);
        driver.PressNav(ImGuiNavInput_DpadRight);
    }
    for (Handle<Tower> tower : World().towers)
        EXPECT_EQ(tower->level, 3) << tower->gridCell.x << ", " << tower->gridCell.y;

    // Start pauses, B resumes; Back runs the match at x10.
    PressSlot(InputKeys::GamepadStart);
    driver.Frame();
    ASSERT_EQ(State().active, Pause);
    driver.PressNav(ImGuiNavInput_Cancel);
    driver.Frame();
    ASSERT_EQ(State().active, Game);
    for (int i = 0; i < 3; ++i)
        PressSlot(InputKeys::GamepadBack);
    EXPECT_EQ(Layer().GetPacer().GetSpeed(), 10);

    ASSERT_TRUE(RunUntil(Win, 3000)) << "wave " << World().wave << ", lives " << World().lives << ", layer " << State().active;
    driver.Frames(3);
    EXPECT_TRUE(driver.Shows("YOU WIN"));
    PadChoose("Go back to main menu");
    EXPECT_EQ(State().active, MainMenu);
    EXPECT_TRUE(driver.Text().Contains("Quit Game"));
}

TEST_F(OneDeviceTest, AKeyboardAlonePlaysFromTheMainMenuToTheResultsAndBack)
{
    KeyChoose("Start Game");
    ASSERT_EQ(State().active, GameSettings);
    // Escape goes back; Enter goes in again.
    driver.PressKey(InputKeys::Escape);
    driver.Frame();
    ASSERT_EQ(State().active, MainMenu);
    KeyChoose("Start Game");
    KeyChoose("5   Waves    (Easy)");
    ASSERT_EQ(screen->GetGameSettingsLayer().GetWinCondition(), 5);
    ASSERT_TRUE(FocusWith("3   Waves    (Super Easy)", InputKeys::Up, true));
    driver.PressKey(InputKeys::Space);
    ASSERT_EQ(screen->GetGameSettingsLayer().GetWinCondition(), MatchLength::TwoWaves);
    KeyChoose("Start Game");
    ASSERT_EQ(State().active, Game);

    World().coins = 1000.0f;
    GridCell cursor = Layer().GetHoveredCell();
    const float cameraX = Layer().GetCamera().transform.position.x;
    for (const Build& build : Builds)
    {
        const int buy = build.kind == TowerKind::Archer ? '1' : '2';
        driver.PressKey(buy);
        ASSERT_EQ(Shop().GetPlacingKind(), build.kind);
        cursor = Layer().GetHoveredCell();
        // While placing, the arrows and WASD step the cursor, not the camera.
        for (; cursor.x != build.cell.x; cursor.x += cursor.x < build.cell.x ? 1 : -1)
            driver.PressKey(cursor.x < build.cell.x ? 'D' : InputKeys::Left);
        for (; cursor.y != build.cell.y; cursor.y += cursor.y < build.cell.y ? 1 : -1)
            driver.PressKey(cursor.y < build.cell.y ? InputKeys::Down : 'W');
        ASSERT_EQ(Layer().GetHoveredCell(), build.cell);
        driver.PressKey(build.kind == TowerKind::Archer ? InputKeys::Enter : buy);
        driver.Frame();
        ASSERT_NE(TowerAt(build.cell), nullptr) << build.cell.x << ", " << build.cell.y;
    }
    EXPECT_EQ(Layer().GetCamera().transform.position.x, cameraX);

    // C leaves placing; Tab selects, U upgrades, Delete sells.
    driver.PressKey('1');
    driver.PressKey('C');
    EXPECT_EQ(Shop().GetPlacingKind(), 0);
    driver.PressKey(InputKeys::Tab);
    driver.Frame();
    ASSERT_EQ(Shop().GetSelectedTowerCell(), (GridCell{8, 1}));
    driver.PressKey('U');
    driver.Frame();
    EXPECT_EQ(TowerAt({8, 1})->level, 2);
    driver.PressKey('U');
    driver.Frame();
    EXPECT_EQ(TowerAt({8, 1})->level, 3);
    driver.PressKey(InputKeys::Tab);
    driver.Frame();
    ASSERT_EQ(Shop().GetSelectedTowerCell(), (GridCell{12, 0}));
    driver.PressKey(InputKeys::Delete);
    driver.Frame();
    EXPECT_EQ(TowerAt({12, 0}), nullptr);

    // F1 shows every binding; F1 again hides it. The camera slides with D while not placing.
    driver.PressKey(InputKeys::F1);
    EXPECT_TRUE(driver.Text().Contains("Controls (F1 closes)"));
    EXPECT_TRUE(driver.Text().Contains("Upgrade tower"));
    driver.PressKey(InputKeys::F1);
    EXPECT_FALSE(driver.Text().Contains("Controls (F1 closes)"));
    driver.HoldKey('D', true);
    driver.Frames(10);
    driver.HoldKey('D', false);
    EXPECT_GT(Layer().GetCamera().transform.position.x, cameraX);

    // Escape pauses and resumes; F runs the match at x10.
    driver.PressKey(InputKeys::Escape);
    driver.Frame();
    ASSERT_EQ(State().active, Pause);
    driver.PressKey(InputKeys::Escape);
    driver.Frame();
    ASSERT_EQ(State().active, Game);
    for (int i = 0; i < 3; ++i)
        driver.PressKey('F');
    EXPECT_EQ(Layer().GetPacer().GetSpeed(), 10);

    ASSERT_TRUE(RunUntil(Win, 3000)) << "wave " << World().wave << ", lives " << World().lives << ", layer " << State().active;
    driver.Frames(3);
    KeyChoose("Go back to main menu");
    EXPECT_EQ(State().active, MainMenu);
}

TEST_F(OneDeviceTest, HotkeysSubmitTheCommandsTheButtonsDo)
{
    State().SetState(Game);
    driver.Frames(2);
    World().coins = 1000.0f;
    driver.PressKey('1');
    Layer().SetHoveredCell({8, 1});
    driver.PressKey(InputKeys::Enter);
    driver.Frame();
    driver.PressKey(InputKeys::Tab);
    driver.Frame();
    driver.PressKey('U');
    driver.Frame();
    driver.PressKey(InputKeys::Delete);
    driver.Frame();

    // The journal holds what a mouse would have given, step by step.
    const std::string journal = WriteJournal(Layer().GetMatch().FinishJournal());
    size_t at = 0;
    for (const char* command : {" buy archer\n", " place archer 8 1\n", " select 8 1\n", " upgrade 8 1\n", " sell 8 1\n"})
    {
        const size_t found = journal.find(command, at);
        ASSERT_NE(found, std::string::npos) << command << "in order in\n" << journal;
        at = found;
    }
}

// [SECTION] Options -> Controls

TEST_F(OneDeviceTest, ControlsAreReboundInOptionsRefusedWhenTakenAndSaved)
{
    char folder[] = "/tmp/zorvigil-controls-screen.XXXXXX";
    const std::string dir = mkdtemp(folder);
    UserProfile profile(dir, dir);
    screen->SetUserProfile(&profile);

    KeyChoose("Options");
    KeyChoose("Controls");
    ASSERT_TRUE(driver.Text().Contains("Controls:"));
    // Sell's key: U is Upgrade's, so it is refused with a line saying so.
    ASSERT_TRUE(FocusWith("Delete###key3", InputKeys::Down, true));
    driver.PressKey(InputKeys::Enter);
    driver.Frame();
    EXPECT_TRUE(driver.Text().Contains("Press a key for Sell tower (a gamepad button cancels)"));
    driver.PressKey('U');
    EXPECT_TRUE(driver.Text().Contains("U is taken by Upgrade tower"));
    EXPECT_EQ(profile.GetSettings().controls.Get(ControlAction::Sell).key, InputKeys::Delete);
    // Again, with a free key.
    driver.PressKey(InputKeys::Enter);
    driver.Frame();
    driver.PressKey('K');
    EXPECT_TRUE(driver.Text().Contains("Sell tower: K"));
    EXPECT_EQ(profile.GetSettings().controls.Get(ControlAction::Sell).key, 'K');

    // Pause's button, by the pad: right to the buttons' column, down to Pause. X is taken.
    driver.PressNav(ImGuiNavInput_DpadRight);
    ASSERT_TRUE(FocusWith("Start###pad7", ImGuiNavInput_DpadDown, false));
    driver.PressNav(ImGuiNavInput_Activate);
    driver.Frame();
    driver.PressNav(ImGuiNavInput_Menu);
    EXPECT_TRUE(driver.Text().Contains("X is taken by Buy Archer Tower"));
    driver.PressNav(ImGuiNavInput_Activate);
    driver.Frame();
    driver.PressNav(ImGuiNavInput_DpadUp);
    EXPECT_EQ(profile.GetSettings().controls.Get(ControlAction::Pause).pad, PadButton::DpadUp);

    // Saved at once, with the other settings.
    UserSettings saved;
    std::string error;
    ASSERT_EQ(LoadUserSettings(profile.GetSettingsPath(), &saved, &error), FileLoad::Loaded) << error;
    EXPECT_EQ(saved.controls, profile.GetSettings().controls);

    // The match uses them: K sells now, Delete no longer does.
    driver.PressKey(InputKeys::Escape);
    driver.Frame();
    driver.PressKey(InputKeys::Escape);
    driver.Frame();
    ASSERT_EQ(State().active, MainMenu);
    State().SetState(Game);
    driver.Frames(2);
    World().coins = 1000.0f;
    driver.PressKey('1');
    Layer().SetHoveredCell({8, 1});
    driver.PressKey(InputKeys::Enter);
    driver.PressKey(InputKeys::Tab);
    driver.Frame();
    driver.PressKey(InputKeys::Delete);
    driver.Frame();
    EXPECT_NE(TowerAt({8, 1}), nullptr);
    driver.PressKey('K');
    driver.Frame();
    EXPECT_EQ(TowerAt({8, 1}), nullptr);

    // Reset to defaults puts every binding back, and saves.
    driver.PressKey(InputKeys::Escape);
    driver.Frame();
    State().SetState(Options);
    driver.Frames(2);
    KeyChoose("Controls");
    KeyChoose("Reset to defaults");
    EXPECT_TRUE(driver.Text().Contains("Every binding is back to its default"));
    EXPECT_EQ(profile.GetSettings().controls, Controls());
    ASSERT_EQ(LoadUserSettings(profile.GetSettingsPath(), &saved, &error), FileLoad::Loaded) << error;
    EXPECT_EQ(saved.controls, Controls());
    screen->SetUserProfile(nullptr);
    std::filesystem::remove_all(dir);
}

// [SECTION] Escape in the options, by the keys

// Escape with a dropdown open closes the dropdown and stays in the options; Escape as the answer
// to a key wait leaves the focus frame on the button that waited.
TEST_F(OneDeviceTest, EscapeClosesADropdownOnlyAndKeepsTheFocusAfterAKeyWait)
{
    KeyChoose("Options");
    ASSERT_TRUE(FocusWith("Monitor", InputKeys::Down, true));
    driver.PressKey(InputKeys::Enter);
    driver.Frames(2);
    ASSERT_TRUE(ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
        << "the interface scale's dropdown is open";
    driver.PressKey(InputKeys::Escape);
    driver.Frames(2);
    EXPECT_FALSE(ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    EXPECT_EQ(State().active, Options) << "the dropdown closed, the options stay";
    EXPECT_TRUE(driver.Text().Contains("Options:"));

    KeyChoose("Controls");
    ASSERT_TRUE(FocusWith("Delete###key3", InputKeys::Down, true));
    driver.PressKey(InputKeys::Enter);
    driver.Frame();
    ASSERT_TRUE(driver.Text().Contains("Press a key for Sell tower (a gamepad button cancels)"));
    driver.PressKey(InputKeys::Escape);
    driver.Frames(2);
    EXPECT_TRUE(driver.Text().Contains("Controls:"));
    EXPECT_TRUE(Focused("Delete###key3") && !ImGui::GetCurrentContext()->NavDisableHighlight)
        << "the focus frame stays on the button that waited";
    // The next arrow moves on from there.
    driver.PressKey(InputKeys::Down);
    EXPECT_NE(ImGui::GetCurrentContext()->NavId, 0u);
    EXPECT_FALSE(Focused("Delete###key3"));

    driver.PressKey(InputKeys::Escape);
    driver.Frames(2);
    driver.PressKey(InputKeys::Escape);
    driver.Frames(2);
    EXPECT_EQ(State().active, MainMenu);
}
