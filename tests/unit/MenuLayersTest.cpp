// The six menu layers, drawn in a headless user-interface context and driven the way a
// player would: find a label on screen, move the mouse over it, press and release.
//
// [SECTION] Every menu: its own fixed, centred window
// [SECTION] Main menu
// [SECTION] Game settings
// [SECTION] Pause
// [SECTION] Every menu in small and usual windows
// [SECTION] Credits and the two end screens
// [SECTION] Options

#include "HeadlessImGui.h"
#include "ScreenText.h"
#include "TestDoubles.h"
#include "UiDriver.h"

#include "Engine/Application.h"
#include "Zorvigil/Controls/InputKeys.h"
#include "Engine/InterfaceLayout.h"
#include "Engine/InterfaceScale.h"
#include "Zorvigil/Menus/ControlsPanel.h"
#include "Zorvigil/Menus/CreditsLayer.h"
#include "Zorvigil/Menus/GameSettingsLayer.h"
#include "Zorvigil/Menus/MainMenuLayer.h"
#include "Zorvigil/Menus/OptionsLayer.h"
#include "Zorvigil/Menus/ThirdPartyCredits.h"
#include "Zorvigil/Menus/PauseLayer.h"
#include "Zorvigil/Menus/ResultsLayer.h"
#include "Zorvigil/Layers/LayerState.h"
#include "Zorvigil/Match/MatchSeed.h"
#include "Zorvigil/User/UserProfile.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

using namespace Zorva;
using Zorva::Test::HeadlessImGui;
using Zorva::Test::ScreenText;
using Zorva::Test::ScreenTextRun;

namespace
{
    // Display size of every MenuDriver; the centring expectations below are computed from these
    // two values and a menu's nominal size.
    constexpr float DisplayWidth = 1280.0f;
    constexpr float DisplayHeight = 720.0f;

    // Packs a float colour into the library's 32-bit form, so ButtonColour results can be compared
    // as exact ImU32 values against the colours the menus use.
    ImU32 Colour(float r, float g, float b, float a) { return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a)); }

    // Draws one menu every frame; the shared driver clicks its labels and reads it back.
    class MenuDriver : public Test::UiDriver
    {
    public:
        // The frame callback reads m_ui and m_draw, which are built only after the UiDriver base,
        // so it may run only from the constructor body on. Each frame begins the headless context,
        // draws the one menu and ends the frame, so its text and rectangles can then be read back.
        explicit MenuDriver(std::function<void()> draw)
            : UiDriver(
                  [this](float dt) {
                      m_ui.BeginFrame(dt);
                      m_draw();
                      m_ui.EndFrame();
                  },
                  Test::ClickPacing{}, 1.0f / 60.0f),
              m_ui(DisplayWidth, DisplayHeight), m_draw(std::move(draw))
        {
            // Maps the library's Escape key to the game's key code, so PressKey(InputKeys::Escape)
            // reaches the menus as Escape.
            IO().KeyMap[ImGuiKey_Escape] = InputKeys::Escape;
            // An auto-sized window stays hidden in its first frame while it measures itself.
            Frames(2);
        }

        // Gives tests direct mouse control (SetMouse, SetMouseDown) for presses that must stay
        // held across frames, such as a slider drag.
        HeadlessImGui& Ui() { return m_ui; }

    private:
        HeadlessImGui m_ui;
        std::function<void()> m_draw;
    };

    // A window that records being asked to close and to change to or from fullscreen.
    class ClosableWindow : public Test::RecordingWindow
    {
    public:
        ClosableWindow() : RecordingWindow(nullptr, 1000) {}
        void RequestClose() override { ++closeRequests; }
        void SetFullscreen(bool fullscreen) override { fullscreenRequests.push_back(fullscreen); }
        // Counts calls only; the Quit test checks that the count stays at one across later frames.
        int closeRequests = 0;
        std::vector<bool> fullscreenRequests;
    };

    // A fresh configuration folder per test, removed afterwards.
    std::string FreshFolder(const char* name)
    {
        // Each name gets its own folder; anything left from an earlier run is removed first, and
        // the folder itself is not created here.
        const std::string folder = testing::TempDir() + "zorvigil-menus-" + name;
        std::filesystem::remove_all(folder);
        return folder;
    }

    // One menu: the layer name that Draw() picks by, the library window name looked up with
    // FindWindowByName, and the nominal width and height the centring test expects.
    struct MenuWindowCase
    {
        const char* layer;
        const char* window;
        float width;
        float height;
    };

    // Lets the test framework name a case by its layer in messages instead of printing the
    // struct's raw bytes.
    void PrintTo(const MenuWindowCase& c, std::ostream* os) { *os << c.layer; }

    // A switch from the match that hands over these results.
    LayerSwitch EndOfMatch(int maxWave, float coins, float totalCoins, int towers)
    {
        // Only the results are filled; every other field of the switch keeps its default.
        LayerSwitch change;
        change.results = {maxWave, coins, totalCoins, towers};
        // Rewards only, as a match hands them over.
        change.results.coinsEarned = totalCoins - 50.0f;
        return change;
    }

    // The main-menu layer needs an application for "Quit Game"; the others only the layer state.
    struct AllMenus
    {
        // Members are built in declaration order: window and audio before application, whose
        // services point at them, and state and profile before the layers that take their
        // addresses. Reordering the member list would hand a constructor an object not yet built.
        AllMenus()
            : application(ApplicationConfig(), Services()), mainMenu(&state, &application), settings(&state),
              pause(&state), credits(&state), gameOver(&state, ResultsLayer::Lost), win(&state, ResultsLayer::Won), options(&state, &application, &profile)
        {
        }

        // Only the window and the audio engine are supplied; close and fullscreen requests made
        // through the application land in ClosableWindow's records.
        ApplicationServices Services()
        {
            ApplicationServices services;
            services.window = &window;
            services.audioEngine = &audio;
            return services;
        }

        // Returns the per-frame draw call for a layer name; any name not listed, including
        // "WinLayer", draws the win screen.
        std::function<void()> Draw(const std::string& layer)
        {
            if (layer == "MainMenuLayer")
                return [this] { mainMenu.Render(0.0f); };
            if (layer == "GameSettingsLayer")
                return [this] { settings.Render(0.0f); };
            if (layer == "PauseLayer")
                return [this] {
                    // The pause layer's Update runs before its Render in every frame, so both are
                    // part of each test frame.
                    pause.Update(0.0f);
                    pause.Render(0.0f);
                };
            if (layer == "ControlsPanel")
                return [this] { controlsPanel.Draw(controls); };
            if (layer == "CreditsLayer")
                return [this] { credits.Render(0.0f); };
            if (layer == "GameOverLayer")
                return [this] { gameOver.Render(0.0f); };
            if (layer == "OptionsLayer")
                return [this] {
                    // UpdateShortcuts runs before Render, so an F11 press is handled in the same
                    // frame that is drawn; the F11 tests rely on this call path.
                    options.UpdateShortcuts();
                    options.Render(0.0f);
                };
            return [this] { win.Render(0.0f); };
        }

        ClosableWindow window;
        Test::RecordingAudioEngine audio;
        Application application;
        LayerState state;
        MainMenuLayer mainMenu;
        GameSettingsLayer settings;
        PauseLayer pause;
        CreditsLayer credits;
        ResultsLayer gameOver;
        ResultsLayer win;
        // OptionsFixture assigns a profile with a folder into this member; options keeps this
        // member's address, so the assignment reaches the layer.
        UserProfile profile; // no files unless a test gives it a folder
        OptionsLayer options;
        Controls controls;
        // The panel gets a callback that does nothing; only its window is drawn and checked.
        ControlsPanel controlsPanel{[] {}};
    };
}

// [SECTION] Every menu: its own fixed window, centred for its nominal size, with the common flags.

class MenuWindowTest : public testing::TestWithParam<MenuWindowCase>
{
};

// Builds every menu but draws only the case's layer, then runs one frame beyond the two the driver
// already ran in its constructor.
TEST_P(MenuWindowTest, IsCentredForItsNominalSizeWithTheCommonFlags)
{
    const MenuWindowCase& c = GetParam();
    AllMenus menus;
    MenuDriver driver(menus.Draw(c.layer));
    driver.Frame();

    ImGuiWindow* pWindow = ImGui::FindWindowByName(c.window);
    ASSERT_NE(pWindow, nullptr);
    // The library keeps window positions on whole pixels.
    EXPECT_FLOAT_EQ(pWindow->Pos.x, std::floor((DisplayWidth - c.width) / 2.0f));
    // For the main menu at 310 x 423: x = floor(970 / 2) = 485 and y = floor(297 / 2) =
    // floor(148.5) = 148.
    EXPECT_FLOAT_EQ(pWindow->Pos.y, std::floor((DisplayHeight - c.height) / 2.0f));
    // The exact flag set every menu shares; adding or removing any window flag changes this value
    // and fails every case.
    EXPECT_EQ(pWindow->Flags, 0x214D);
    // The only window drawn (besides the library's implicit debug window, which is hidden).
    int shown = 0;
    // Counts windows that are both active and visible, so a stray second window or a popup left
    // open by a menu fails the case.
    for (ImGuiWindow* pOther : ImGui::GetCurrentContext()->Windows)
        shown += pOther->Active && !pOther->Hidden && pOther != ImGui::FindWindowByName("Debug##Default") ? 1 : 0;
    EXPECT_EQ(shown, 1);
}

// Seven cases; WinLayer and GameOverLayer share the "GameOverMenu" window, and each test is named
// by its layer field.
INSTANTIATE_TEST_SUITE_P(AllMenus, MenuWindowTest,
                         testing::Values(MenuWindowCase{"MainMenuLayer", "MainMenu", 310, 423},
                                         MenuWindowCase{"GameSettingsLayer", "GameSettingMenu", 210, 300},
                                         MenuWindowCase{"PauseLayer", "PauseMenu", 310, 235},
                                         MenuWindowCase{"CreditsLayer", "CreditsMenu", 403, 280},
                                         MenuWindowCase{"OptionsLayer", "OptionsMenu", 310, 340},
                                         MenuWindowCase{"GameOverLayer", "GameOverMenu", 310, 190},
                                         MenuWindowCase{"WinLayer", "GameOverMenu", 310, 190}),
                         [](const testing::TestParamInfo<MenuWindowCase>& info) { return std::string(info.param.layer); });

// A context exists before Enter because the main menu's Enter changes the library's config flags,
// as the gamepad test below shows.
TEST(MenuLayers, EachEnterPrintsItsLine)
{
    HeadlessImGui ui;
    AllMenus menus;
    // Captures stdout to check the exact lines and their order; each Enter prints one line naming
    // its layer.
    testing::internal::CaptureStdout();
    menus.mainMenu.Enter({});
    menus.settings.Enter({});
    menus.pause.Enter({});
    menus.credits.Enter({});
    menus.gameOver.Enter(EndOfMatch(1, 2.0f, 3.0f, 4));
    menus.win.Enter(EndOfMatch(1, 2.0f, 3.0f, 4));
    menus.options.Enter({});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Switched to MainMenuLayer\n"
              "Switched to GameSettingsLayer\n"
              "Switched to PauseLayer\n"
              "Switched to CreditsLayer\n"
              "Switched to GameOverLayer\n"
              "Switched to WinLayer\n"
              "Switched to OptionsLayer\n");
}

// [SECTION] Main menu

struct ButtonCase
{
    // The label clicked on screen.
    const char* label;
    // The LayerId the click must leave in state.requested.
    int next;
};

class MainMenuButtonTest : public testing::TestWithParam<ButtonCase>
{
};

// The layer only sets state.requested; state.active stays on MainMenu, and no close request
// reaches the window.
TEST_P(MainMenuButtonTest, RequestsItsLayer)
{
    AllMenus menus;
    MenuDriver driver(menus.Draw("MainMenuLayer"));
    ASSERT_TRUE(driver.Click(GetParam().label));
    EXPECT_EQ(menus.state.requested, GetParam().next);
    EXPECT_EQ(menus.state.active, MainMenu) << "the switch itself is the screen's";
    EXPECT_EQ(menus.window.closeRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MainMenuButtonTest,
                         testing::Values(ButtonCase{"Start Game", GameSettings}, ButtonCase{"Replays", ReplayList},
                                         ButtonCase{"Records", Records}, ButtonCase{"Options", Options},
                                         ButtonCase{"Credits", Credits}));

// Quit goes through the application to the window, not through a layer request, so requested stays
// MainMenu.
TEST(MainMenu, QuitGameAsksTheWindowToCloseOnce)
{
    AllMenus menus;
    MenuDriver driver(menus.Draw("MainMenuLayer"));
    ASSERT_TRUE(driver.Click("Quit Game"));
    EXPECT_EQ(menus.window.closeRequests, 1);
    EXPECT_EQ(menus.state.requested, MainMenu);
    // An extra frame with no new click checks that the press is not acted on again.
    driver.Frame();
    EXPECT_EQ(menus.window.closeRequests, 1) << "a click acts once";
}

// Walks the five rows top to bottom, each lower than the last; "Records" is left out of the loop
// because it shares the "Replays" row.
TEST(MainMenu, ButtonsAreStackedAtTheirSize)
{
    AllMenus menus;
    MenuDriver driver(menus.Draw("MainMenuLayer"));
    float lastY = 0.0f;
    for (const char* label : {"Start Game", "Replays", "Options", "Credits", "Quit Game"})
    {
        // "Replays" and "Records" side by side read as one run.
        ScreenTextRun run;
        ASSERT_TRUE(driver.Locate(label, run)) << label;
        // RectAt returns the drawn rectangle under a point, here the button frame behind the
        // label's centre.
        const Zorva::Test::ScreenRect* pFrame = driver.Text().RectAt(run.Centre());
        ASSERT_NE(pFrame, nullptr) << label;
        // "Replays" shares its row with "Records": the rows keep their places.
        EXPECT_FLOAT_EQ(pFrame->Width(), std::string(label) == "Replays" ? 146.0f : 300.0f) << label;
        EXPECT_FLOAT_EQ(pFrame->Height(), 80.0f) << label;
        EXPECT_GT(pFrame->min.y, lastY) << label;
        lastY = pFrame->min.y;
    }
    // Checks the pair: same top, each 146 wide, and Records' right edge 300 past Replays' left
    // edge, so two 146-pixel buttons with an 8-pixel gap match the 300 width of the single
    // buttons.
    ScreenTextRun replays, records;
    ASSERT_TRUE(driver.Locate("Replays", replays));
    ASSERT_TRUE(driver.Locate("Records", records));
    const Zorva::Test::ScreenRect* pReplays = driver.Text().RectAt(replays.Centre());
    const Zorva::Test::ScreenRect* pRecordsFrame = driver.Text().RectAt(records.Centre());
    ASSERT_NE(pRecordsFrame, nullptr);
    EXPECT_FLOAT_EQ(pRecordsFrame->min.y, pReplays->min.y);
    EXPECT_FLOAT_EQ(pRecordsFrame->Width(), 146.0f);
    EXPECT_FLOAT_EQ(pRecordsFrame->max.x, pReplays->min.x + 300.0f) << "the pair spans the others' width";
}

// "Start Game" with a match kept for "Continue": a new match would replace it, so the menu asks
// first; keeping it (the button or Escape) changes nothing, and without a kept match it does
// not ask.
TEST(MainMenu, StartingANewMatchOverAKeptOneAsksFirst)
{
    // Offer whose FindSavedMatch always fills a summary but reports a match only while kept is
    // true; BeginContinue follows the same flag.
    struct KeptMatch final : SavedMatchOffer
    {
        bool FindSavedMatch(SavedMatchSummary& out) override
        {
            // Shown as "3 waves, 1 portal" in the confirmation checked below.
            out = SavedMatchSummary{MatchLength::TwoWaves, 1, 2, 3600};
            return kept;
        }
        bool BeginContinue() override { return kept; }
        Progress ContinueFor(double, float&) override { return Progress::Done; }
        bool kept = true;
    };
    // The same flow with and without a kept match, with fresh menus on each pass.
    for (const bool kept : {true, false})
    {
        SCOPED_TRACE(kept ? "a match is kept" : "none kept");
        AllMenus menus;
        KeptMatch offer;
        offer.kept = kept;
        menus.mainMenu.SetSavedMatchOffer(&offer);
        // Enter runs before the driver draws its first frames; its "Switched to" line is captured
        // only to keep it out of the output.
        testing::internal::CaptureStdout();
        menus.mainMenu.Enter({});
        testing::internal::GetCapturedStdout();
        MenuDriver driver(menus.Draw("MainMenuLayer"));
        ASSERT_TRUE(driver.Click("Start Game"));
        // Two frames let the confirmation, sized automatically, become visible, since an
        // auto-sized window stays hidden in its first frame.
        driver.Frames(2);
        if (!kept)
        {
            EXPECT_EQ(menus.state.requested, GameSettings);
            continue;
        }
        // With a kept match the click only opens the question; requested still shows the main
        // menu.
        EXPECT_EQ(menus.state.requested, MainMenu) << "not before the player says so";
        EXPECT_TRUE(driver.Shows("A new match replaces it."));
        EXPECT_TRUE(driver.Shows("3 waves, 1 portal"));
        ASSERT_TRUE(driver.Click("Keep it"));
        driver.Frames(2);
        // Back on the menu with "Continue" still offered, so keeping the match changed nothing.
        EXPECT_TRUE(driver.Shows("Continue"));
        EXPECT_EQ(menus.state.requested, MainMenu);

        ASSERT_TRUE(driver.Click("Start Game"));
        driver.Frames(2);
        driver.PressKey(InputKeys::Escape);
        driver.Frames(2);
        EXPECT_TRUE(driver.Shows("Continue")) << "Escape keeps it too";
        EXPECT_EQ(menus.state.requested, MainMenu);

        ASSERT_TRUE(driver.Click("Start Game"));
        driver.Frames(2);
        // Only this choice moves on to GameSettings.
        ASSERT_TRUE(driver.Click("Start a new match"));
        EXPECT_EQ(menus.state.requested, GameSettings);
    }
}

// "Continue" restores the kept match a slice a frame: the menu keeps drawing and shows how far,
// offers nothing else meanwhile, and opens the pause menu once it is done; a match that fails
// to restore leaves the menu without "Continue".
TEST(MainMenu, ContinueKeepsDrawingWhileTheMatchIsRestored)
{
    // Restore that takes four slices: each ContinueFor call raises fraction by a quarter and
    // returns Playing three times, then Done, or Failed when fails is set.
    struct SlowRestore final : SavedMatchOffer
    {
        bool FindSavedMatch(SavedMatchSummary& out) override
        {
            out = SavedMatchSummary{MatchLength::TwoWaves, 2, 1, 7200};
            return true;
        }
        bool BeginContinue() override { return true; }
        // Also checks every slice budget the menu hands in is positive and at most 34
        // milliseconds.
        Progress ContinueFor(double milliseconds, float& fraction) override
        {
            EXPECT_GT(milliseconds, 0.0);
            EXPECT_LE(milliseconds, 34.0) << "a slice leaves the frame rate at 30 or more";
            ++slices;
            fraction = static_cast<float>(slices) / 4.0f;
            if (slices < 4)
                return Progress::Playing;
            return fails ? Progress::Failed : Progress::Done;
        }
        int slices = 0;
        bool fails = false;
    };
    for (const bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "the restore fails" : "the restore succeeds");
        AllMenus menus;
        SlowRestore offer;
        offer.fails = fails;
        menus.mainMenu.SetSavedMatchOffer(&offer);
        testing::internal::CaptureStdout();
        menus.mainMenu.Enter({});
        testing::internal::GetCapturedStdout();
        MenuDriver driver(menus.Draw("MainMenuLayer"));
        // From here each drawn frame asks the offer for one slice.
        ASSERT_TRUE(driver.Click("Continue"));
        driver.Frame();
        EXPECT_EQ(offer.slices, 1);
        // One slice done: fraction 1 / 4, shown as 25 %.
        EXPECT_TRUE(driver.Shows("Restoring the match: 25 %"));
        EXPECT_EQ(menus.state.requested, MainMenu);
        // The click starts nothing, and its own frames advance the restore to three slices, shown
        // as 75 %.
        ASSERT_TRUE(driver.Click("Start Game"));
        EXPECT_EQ(menus.state.requested, MainMenu) << "nothing else to choose meanwhile";
        EXPECT_TRUE(driver.Shows("Restoring the match: 75 %"));
        // The fourth slice ends the restore, and the menu then acts on the result.
        driver.Frames(2);
        EXPECT_EQ(offer.slices, 4);
        if (fails)
        {
            // A failed restore keeps the request on the main menu and drops "Continue" from it.
            EXPECT_EQ(menus.state.requested, MainMenu);
            EXPECT_FALSE(driver.Shows("Continue"));
            ASSERT_TRUE(driver.Click("Start Game"));
            EXPECT_EQ(menus.state.requested, GameSettings) << "and the menu works again";
        }
        else
        {
            // A finished restore opens the pause menu over the restored match.
            EXPECT_EQ(menus.state.requested, Pause);
        }
    }
}

// The flag is off in a fresh context, set by Enter, and still set after Leave.
TEST(MainMenu, EnterTurnsOnGamepadNavigationForGood)
{
    HeadlessImGui ui;
    AllMenus menus;
    ASSERT_EQ(ui.IO().ConfigFlags & ImGuiConfigFlags_NavEnableGamepad, 0);
    testing::internal::CaptureStdout();
    menus.mainMenu.Enter({});
    LayerSwitch change;
    menus.mainMenu.Leave(change);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(ui.IO().ConfigFlags & ImGuiConfigFlags_NavEnableGamepad, 0);
}

// [SECTION] Game settings

namespace
{
    // First line of the hint shown while no portal is chosen; its presence on screen marks the
    // hint.
    const char* const HintLine1 = "You need to select at least";

    struct SettingsFixture
    {
        // Enter resets the layer's choices before the first frame; its printed line is captured
        // and dropped.
        SettingsFixture() : driver(menus.Draw("GameSettingsLayer"))
        {
            testing::internal::CaptureStdout();
            menus.settings.Enter({});
            testing::internal::GetCapturedStdout();
            driver.Frame();
        }

        // Portal k (1..8) on the grid: the labels read "P", in reading order P1 ... P8.
        ScreenTextRun Portal(int k)
        {
            // FindAll returns runs in reading order, so index k - 1 is portal k; at() throws when
            // fewer were found, after the size expectation has already reported it.
            std::vector<ScreenTextRun> portals = driver.Text().FindAll("P");
            EXPECT_EQ(portals.size(), 8u);
            return portals.at(static_cast<size_t>(k - 1));
        }

        // Clicks the centre of the label, which lies inside the portal's button.
        void ClickPortal(int k) { driver.ClickAt(Portal(k).Centre()); }
        void ClickPortals(std::initializer_list<int> ks)
        {
            for (int k : ks)
                ClickPortal(k);
        }

        AllMenus menus;
        MenuDriver driver;
    };
}

// Defaults without a profile: TwoWaves, portal mask 16, which is P5 alone, and no hint.
TEST(GameSettings, StartsWithTwoWavesAndPortalFive)
{
    SettingsFixture f;
    EXPECT_EQ(f.menus.settings.GetWinCondition(), MatchLength::TwoWaves);
    EXPECT_EQ(f.menus.settings.GetPortalLocations(), 16);
    EXPECT_TRUE(f.driver.Text().Contains("Game Settings:"));
    EXPECT_TRUE(f.driver.Text().Contains("Select the active portals:"));
    EXPECT_FALSE(f.driver.Text().Contains(HintLine1));
}

TEST(GameSettings, PortalGridIsTheMapSeenFromAbove)
{
    SettingsFixture f;
    std::vector<ScreenTextRun> portals = f.driver.Text().FindAll("P");
    ASSERT_EQ(portals.size(), 8u);
    const ScreenTextRun* pCore = f.driver.Text().Find("C");
    ASSERT_NE(pCore, nullptr);
    // Rows: P1 P2 P3 / P4 C P5 / P6 P7 P8.
    auto sameRow = [](const ScreenTextRun& a, const ScreenTextRun& b) { return a.min.y == b.min.y; };
    EXPECT_TRUE(sameRow(portals[0], portals[2]));
    EXPECT_TRUE(sameRow(portals[3], *pCore));
    EXPECT_TRUE(sameRow(portals[4], *pCore));
    EXPECT_TRUE(sameRow(portals[5], portals[7]));
    EXPECT_LT(portals[0].min.y, pCore->min.y);
    EXPECT_LT(pCore->min.y, portals[5].min.y);
    EXPECT_LT(portals[3].min.x, pCore->min.x);
    EXPECT_LT(pCore->min.x, portals[4].min.x);
    // P2 shares the core's x: the middle column.
    EXPECT_FLOAT_EQ(portals[1].min.x, pCore->min.x);
    for (const ScreenTextRun& run : portals)
    {
        const Zorva::Test::ScreenRect* pFrame = f.driver.Text().RectAt(run.Centre());
        ASSERT_NE(pFrame, nullptr);
        // Every portal button is 25 x 25.
        EXPECT_FLOAT_EQ(pFrame->Width(), 25.0f);
        EXPECT_FLOAT_EQ(pFrame->Height(), 25.0f);
    }
}

TEST(GameSettings, RadioButtonsStoreTheirValues)
{
    struct Choice
    {
        const char* label;
        int value;
    };
    const Choice choices[] = {{"5   Waves    (Easy)", 5},       {"10  Waves    (Medium)", 10},
                              {"20  Waves    (Hard)", 20},      {"Endless mode (Impossible)", MatchLength::Endless},
                              {"3   Waves    (Super Easy)", MatchLength::TwoWaves}};
    SettingsFixture f;
    for (const Choice& choice : choices)
    {
        ASSERT_TRUE(f.driver.Click(choice.label)) << choice.label;
        EXPECT_EQ(f.menus.settings.GetWinCondition(), choice.value) << choice.label;
        LayerSwitch change;
        f.menus.settings.Leave(change);
        EXPECT_EQ(change.settings.winCondition, choice.value) << choice.label;
        EXPECT_EQ(change.settings.portalLocations, 16);
    }
}

// Portal k toggles bit 1 << (k - 1): from 16 (P5), P1 adds 1, P8 adds 128, P5 clears 16, P1 clears
// 1, and P3 sets and then clears 4.
TEST(GameSettings, PortalButtonsToggleTheirBit)
{
    SettingsFixture f;
    struct Step
    {
        int portal;
        int mask;
    };
    const Step steps[] = {{1, 16 | 1}, {8, 16 | 1 | 128}, {5, 1 | 128}, {1, 128}, {3, 128 | 4}, {3, 128}};
    for (const Step& step : steps)
    {
        f.ClickPortal(step.portal);
        EXPECT_EQ(f.menus.settings.GetPortalLocations(), step.mask) << "after P" << step.portal;
    }
}

TEST(GameSettings, ActivePortalsAreRedAndInactiveOnesGrey)
{
    SettingsFixture f;
    // After clicking P2 the mask is 16 | 2, so only P2 and P5 are red.
    f.ClickPortal(2);
    const ImU32 red = Colour(0.7f, 0.0f, 0.0f, 1.0f);
    const ImU32 grey = Colour(0.5f, 0.5f, 0.5f, 0.5f);
    for (int k = 1; k <= 8; ++k)
    {
        const bool active = k == 2 || k == 5;
        EXPECT_EQ(f.driver.ButtonColour(f.Portal(k)), active ? red : grey) << "P" << k;
    }
    // The core button keeps the default style.
    const ScreenTextRun* pCore = f.driver.Text().Find("C");
    ASSERT_NE(pCore, nullptr);
    // Compared with the style's default button colour, so the core carries no portal tint.
    EXPECT_EQ(f.driver.ButtonColour(*pCore), ImGui::GetColorU32(ImGuiCol_Button));
}

// C is a button but toggles no bit and requests no layer.
TEST(GameSettings, CoreButtonDoesNothing)
{
    SettingsFixture f;
    ASSERT_TRUE(f.driver.Click("C"));
    EXPECT_EQ(f.menus.settings.GetPortalLocations(), 16);
    EXPECT_EQ(f.menus.state.requested, MainMenu);
}

TEST(GameSettings, WithoutPortalsTheHintShowsAndStartGameIsGreyAndInert)
{
    SettingsFixture f;
    // Clicking P5 clears the only default bit, leaving mask 0.
    f.ClickPortal(5);
    ASSERT_EQ(f.menus.settings.GetPortalLocations(), 0);
    EXPECT_TRUE(f.driver.Text().Contains(HintLine1));
    EXPECT_TRUE(f.driver.Text().Contains("1 portal to start the game"));
    const ScreenTextRun* pStart = f.driver.Text().Find("Start Game");
    ASSERT_NE(pStart, nullptr);
    // The same grey as an inactive portal.
    EXPECT_EQ(f.driver.ButtonColour(*pStart), Colour(0.5f, 0.5f, 0.5f, 0.5f));

    ASSERT_TRUE(f.driver.Click("Start Game"));
    EXPECT_EQ(f.menus.state.requested, MainMenu) << "no match without a portal";

    // One portal is enough: P7 alone clears the hint, restores the usual colour and lets Start
    // Game request the match.
    f.ClickPortal(7);
    EXPECT_FALSE(f.driver.Text().Contains(HintLine1));
    EXPECT_EQ(f.driver.ButtonColour(*f.driver.Text().Find("Start Game")), ImGui::GetColorU32(ImGuiCol_Button));
    ASSERT_TRUE(f.driver.Click("Start Game"));
    EXPECT_EQ(f.menus.state.requested, Game);
}

TEST(GameSettings, StartGameHandsOverExactlyTheChosenSettings)
{
    SettingsFixture f;
    // Toggling 1, 3, 5 and 8 from the default 16 clears P5 and leaves 1 | 4 | 128.
    f.ClickPortals({1, 3, 5, 8});
    ASSERT_TRUE(f.driver.Click("10  Waves    (Medium)"));
    ASSERT_TRUE(f.driver.Click("Start Game"));
    ASSERT_EQ(f.menus.state.requested, Game);
    LayerSwitch change;
    f.menus.settings.Leave(change);
    EXPECT_EQ(change.settings.winCondition, 10);
    EXPECT_EQ(change.settings.portalLocations, 1 | 4 | 128);
}

// A seed typed in is handed to the match; one that is not a seed keeps the match from starting.
TEST(GameSettings, ATypedSeedIsHandedOverAndABadOneGreysStartGame)
{
    // Leave without anything typed in the seed field.
    SettingsFixture f;
    LayerSwitch none;
    f.menus.settings.Leave(none);
    EXPECT_FALSE(none.seedGiven) << "nothing typed: the screen draws a new seed";

    // The click focuses the seed field so that Type enters characters into it.
    ASSERT_TRUE(f.driver.Click("a new one"));
    // 42949672950 is ten times 4294967295, the largest seed the parse cases below accept.
    f.driver.Type("42949672950"); // one digit past the field's room for a seed
    EXPECT_TRUE(f.driver.Text().Contains("A seed is a whole number"));
    ASSERT_TRUE(f.driver.Click("Start Game"));
    EXPECT_NE(f.menus.state.requested, Game);

    // Spaces around the number are accepted, as the parse case " 12 " also shows.
    f.menus.settings.SetSeedText("  707 ");
    // The new text is judged only when a frame is drawn.
    f.driver.Frame();
    EXPECT_FALSE(f.driver.Text().Contains("A seed is a whole number"));
    ASSERT_TRUE(f.driver.Click("Start Game"));
    ASSERT_EQ(f.menus.state.requested, Game);
    LayerSwitch change;
    f.menus.settings.Leave(change);
    EXPECT_TRUE(change.seedGiven);
    EXPECT_EQ(change.settings.seed, 707u);
}

// A valid parse writes the seed; an invalid one leaves the output untouched, which is why seed
// starts at 99.
TEST(MatchSeedText, OnlyWholeNumbersThatFitASeedAreSeeds)
{
    struct Case
    {
        const char* text;
        bool valid;
        unsigned seed;
    };
    // Leading zeros and outer spaces pass; signs, decimals, inner spaces, trailing letters, empty
    // or blank text and values above 4294967295 fail.
    const Case cases[] = {
        {"0", true, 0u},          {"4294967295", true, 4294967295u}, {" 12 ", true, 12u},
        {"0012", true, 12u},      {"4294967296", false, 0u},         {"99999999999", false, 0u},
        {"", false, 0u},          {"   ", false, 0u},                {"-1", false, 0u},
        {"+5", false, 0u},        {"1.5", false, 0u},                {"1 2", false, 0u},
        {"12a", false, 0u},
    };
    for (const Case& c : cases)
    {
        unsigned seed = 99u;
        EXPECT_EQ(ParseMatchSeed(c.text, seed), c.valid) << '"' << c.text << '"';
        EXPECT_EQ(seed, c.valid ? c.seed : 99u) << '"' << c.text << '"';
    }
}

TEST(GameSettings, GoBackReturnsToTheMainMenu)
{
    SettingsFixture f;
    // requested starts on MainMenu in a fresh state, so the test moves it first; otherwise a
    // button that did nothing would still pass.
    f.menus.state.requested = GameSettings;
    f.menus.state.active = GameSettings;
    ASSERT_TRUE(f.driver.Click("Go Back"));
    EXPECT_EQ(f.menus.state.requested, MainMenu);
}

// The match settings remember the last choice: on the next entry, and in the settings file for
// the next run; the first entry of a new profile starts from 3 waves and P5.
TEST(GameSettings, EveryEntryStartsFromTheLastChoiceAlsoInTheNextRun)
{
    // One folder for both profiles below: the second reads what the first wrote.
    const std::string folder = FreshFolder("last-choice");
    {
        SettingsFixture f;
        UserProfile profile(folder, folder);
        profile.Load();
        // The profile is set before Enter, which reads the last choice from it.
        f.menus.settings.SetUserProfile(&profile);
        testing::internal::CaptureStdout();
        f.menus.settings.Enter({});
        testing::internal::GetCapturedStdout();
        f.driver.Frame();
        EXPECT_EQ(f.menus.settings.GetWinCondition(), MatchLength::TwoWaves);
        EXPECT_EQ(f.menus.settings.GetPortalLocations(), 16);

        // From 16: clicking P5 clears it and P2 sets 2, leaving mask 2.
        f.ClickPortals({5, 2});
        ASSERT_TRUE(f.driver.Click("Endless mode (Impossible)"));
        LayerSwitch back;
        // Leaving for the main menu still keeps the choice, as the next Enter shows.
        back.to = MainMenu;
        f.menus.settings.Leave(back);

        testing::internal::CaptureStdout();
        f.menus.settings.Enter({});
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Switched to GameSettingsLayer\n");
        EXPECT_EQ(f.menus.settings.GetWinCondition(), MatchLength::Endless);
        EXPECT_EQ(f.menus.settings.GetPortalLocations(), 2);
        f.driver.Frame();
        EXPECT_EQ(f.driver.ButtonColour(f.Portal(2)), Colour(0.7f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(f.driver.ButtonColour(f.Portal(5)), Colour(0.5f, 0.5f, 0.5f, 0.5f));

        ASSERT_TRUE(f.driver.Click("10  Waves    (Medium)"));
        ASSERT_TRUE(f.driver.Click("Start Game"));
        LayerSwitch start;
        start.to = Game;
        f.menus.settings.Leave(start);
        EXPECT_EQ(start.settings.winCondition, 10);
    }
    // A new profile over the same folder once the first is gone, so the choice must have reached
    // the settings file.
    UserProfile nextRun(folder, folder);
    nextRun.Load();
    AllMenus menus;
    menus.settings.SetUserProfile(&nextRun);
    testing::internal::CaptureStdout();
    menus.settings.Enter({});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(menus.settings.GetWinCondition(), 10);
    EXPECT_EQ(menus.settings.GetPortalLocations(), 2);
    std::filesystem::remove_all(folder);
}

// [SECTION] Pause

struct PauseCase
{
    // Test name suffix and the label in messages.
    const char* name;
    // What the player does: a click or a key press.
    std::function<void(MenuDriver&)> press;
    // The layer the press must leave in state.requested.
    LayerId requested;
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PauseTest : public testing::TestWithParam<PauseCase>
{
};

// Continue and Escape resume the match; Quit leaves it for the main menu.
TEST_P(PauseTest, LeadsWhereItsChoiceSays)
{
    AllMenus menus;
    // Both set to Pause, so any change of requested comes from the press alone.
    menus.state.requested = menus.state.active = Pause;
    MenuDriver driver(menus.Draw("PauseLayer"));
    driver.Frame();
    EXPECT_EQ(menus.state.requested, Pause) << "nothing pressed yet";
    // An ASSERT inside the lambda returns only from the lambda; the request check below then fails
    // as well.
    GetParam().press(driver);
    EXPECT_EQ(menus.state.requested, GetParam().requested);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PauseTest,
    testing::Values(PauseCase{"Continue", [](MenuDriver& d) { ASSERT_TRUE(d.Click("Continue")); }, Game},
                    PauseCase{"Escape", [](MenuDriver& d) { d.PressKey(InputKeys::Escape); }, Game},
                    PauseCase{"Quit", [](MenuDriver& d) { ASSERT_TRUE(d.Click("Quit")); }, MainMenu}),
    [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// "Quit" keeps its label and says where it leads: a line under it, and a tooltip on hover.
TEST(Pause, QuitSaysItReturnsToTheMainMenu)
{
    AllMenus menus;
    menus.state.requested = menus.state.active = Pause;
    MenuDriver driver(menus.Draw("PauseLayer"));
    EXPECT_TRUE(driver.Shows("Quit"));
    EXPECT_TRUE(driver.Shows("Returns to the main menu"));
    const ScreenTextRun* pQuit = driver.Text().Find("Quit");
    ASSERT_NE(pQuit, nullptr);
    driver.MoveMouse(pQuit->Centre());
    driver.Frames(40); // the tooltip waits for the pointer to rest
    int shown = 0;
    // Counts active tooltip windows: exactly one must appear, and hovering alone must not change
    // the request.
    for (ImGuiWindow* pWindow : ImGui::GetCurrentContext()->Windows)
        shown += pWindow->Active && (pWindow->Flags & ImGuiWindowFlags_Tooltip) ? 1 : 0;
    EXPECT_EQ(shown, 1) << "the tooltip over Quit";
    EXPECT_EQ(menus.state.requested, Pause);
}

// [SECTION] Every menu in small and usual windows: shown whole from its very first frame (a window the
// library hides while it measures itself would leave the screen empty for a frame), and
// entirely on the display.

struct MenuFitCase
{
    // The menu, the display size, and the interface scale handed to HeadlessImGui.
    MenuWindowCase menu;
    float width;
    float height;
    float scale = 1.0f;
};

// Names a case by layer, display size and scale in messages.
void PrintTo(const MenuFitCase& c, std::ostream* os)
{
    *os << c.menu.layer << " at " << c.width << "x" << c.height << ", scale " << c.scale;
}

class MenuFitTest : public testing::TestWithParam<MenuFitCase>
{
};

TEST_P(MenuFitTest, ShowsInItsFirstFrameAndFitsTheDisplay)
{
    const MenuFitCase& c = GetParam();
    AllMenus menus;
    // Each case builds its own context at its display size and scale, without MenuDriver's two
    // warm-up frames.
    HeadlessImGui ui(c.width, c.height, c.scale);
    const std::function<void()> draw = menus.Draw(c.menu.layer);

    // A single frame, so a window hidden while it measures itself is caught here.
    ui.BeginFrame();
    draw();
    ui.EndFrame();
    ImGuiWindow* pWindow = ImGui::FindWindowByName(c.menu.window);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_TRUE(pWindow->Active);
    EXPECT_FALSE(pWindow->Hidden) << "drawn in the first frame";
    // Vertices in its draw list show that it drew, not only that it exists.
    EXPECT_GT(pWindow->DrawList->VtxBuffer.Size, 0);

    // Three more frames let size and position settle before the bounds checks.
    for (int i = 0; i < 3; ++i)
    {
        ui.BeginFrame();
        draw();
        ui.EndFrame();
    }
    EXPECT_GE(pWindow->Pos.x, 0.0f);
    EXPECT_GE(pWindow->Pos.y, 0.0f);
    EXPECT_LE(pWindow->Pos.x + pWindow->Size.x, c.width);
    EXPECT_LE(pWindow->Pos.y + pWindow->Size.y, c.height);
    // No label wider than its button or column, no line wider than its window. (At 640 x 400 the
    // longest menus are cut at the display's bottom: only their windows are checked there.)
    for (const LayoutFault& fault : FindLayoutFaults())
        if (c.height >= 600.0f)
            ADD_FAILURE() << DescribeLayoutFault(fault);

    // The main menu's title, behind the windows, stays on the display and clear of the menu; it
    // is left out where there is no room above the menu.
    if (std::string(c.menu.layer) != "MainMenuLayer")
        return;
    const ImDrawList* pBackground = ImGui::GetBackgroundDrawList();
    // The title is required only when the height is at least 600 per unit of scale: at 1280 x 800
    // and 1.5 it may be left out (800 < 900), at 3840 x 2160 and 2 it must be there (2160 >=
    // 1200).
    if (c.height >= 600.0f * c.scale)
    {
        EXPECT_GT(pBackground->VtxBuffer.Size, 100) << "the title";
    }
    // Whatever the background holds must lie on the display and above the menu window's top edge.
    for (const ImDrawVert& v : pBackground->VtxBuffer)
    {
        EXPECT_GE(v.pos.x, 0.0f);
        EXPECT_LE(v.pos.x, c.width);
        EXPECT_GE(v.pos.y, 0.0f);
        EXPECT_LT(v.pos.y, pWindow->Pos.y) << "behind the window";
    }
}

namespace
{
    // The menus and their window names for the fit cases; ControlsPanel appears only here. The fit
    // test uses only the layer and window names.
    const MenuWindowCase s_menus[] = {{"MainMenuLayer", "MainMenu", 310, 315},
                                      {"GameSettingsLayer", "GameSettingMenu", 210, 300},
                                      {"PauseLayer", "PauseMenu", 310, 235},
                                      {"CreditsLayer", "CreditsMenu", 403, 130},
                                      {"OptionsLayer", "OptionsMenu", 310, 340},
                                      {"GameOverLayer", "GameOverMenu", 310, 190},
                                      {"WinLayer", "GameOverMenu", 310, 190},
                                      {"ControlsPanel", "ControlsMenu", 430, 520}};

    // Each menu at five display sizes at scale 1 plus two scaled sizes: 8 menus x 7 = 56 cases.
    std::vector<MenuFitCase> FitCases()
    {
        std::vector<MenuFitCase> cases;
        for (const MenuWindowCase& menu : s_menus)
        {
            for (ImVec2 size : {ImVec2(800.0f, 600.0f), ImVec2(1024.0f, 768.0f), ImVec2(640.0f, 400.0f),
                                ImVec2(1280.0f, 800.0f), ImVec2(3840.0f, 2160.0f)})
                cases.push_back(MenuFitCase{menu, size.x, size.y});
            // The interface scales a player picks on a 4K display and on a handheld.
            cases.push_back(MenuFitCase{menu, 3840.0f, 2160.0f, 2.0f});
            cases.push_back(MenuFitCase{menu, 1280.0f, 800.0f, 1.5f});
        }
        return cases;
    }
}

INSTANTIATE_TEST_SUITE_P(AllMenus, MenuFitTest, testing::ValuesIn(FitCases()),
                         [](const testing::TestParamInfo<MenuFitCase>& info) {
                             // For example "MainMenuLayer_1280x800_at150"; the scale becomes a
                             // whole percentage, so the name holds only letters, digits and
                             // underscores.
                             return std::string(info.param.menu.layer) + "_" +
                                    std::to_string(static_cast<int>(info.param.width)) + "x" +
                                    std::to_string(static_cast<int>(info.param.height)) + "_at" +
                                    std::to_string(static_cast<int>(info.param.scale * 100.0f));
                         });

// The pause menu lays a dark veil over the frozen match behind it.
TEST(Pause, DimsTheMatchBehindIt)
{
    AllMenus menus;
    menus.state.requested = menus.state.active = Pause;
    MenuDriver driver(menus.Draw("PauseLayer"));
    // The background list of the frames the driver's constructor already ran.
    const ImDrawList* pBackground = ImGui::GetBackgroundDrawList();
    ASSERT_GE(pBackground->VtxBuffer.Size, 4);
    // The box around all background vertices must cover the whole 1280 x 720 display.
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (const ImDrawVert& v : pBackground->VtxBuffer)
    {
        const ImVec4 colour = ImGui::ColorConvertU32ToFloat4(v.col);
        // Red, green and blue summed stay below 0.01 for every vertex.
        EXPECT_LT(colour.x + colour.y + colour.z, 0.01f) << "black";
        EXPECT_GT(colour.w, 0.3f) << "dark enough to push the match back";
        EXPECT_LT(colour.w, 0.8f) << "and light enough to see it";
        minX = std::min(minX, v.pos.x);
        minY = std::min(minY, v.pos.y);
        maxX = std::max(maxX, v.pos.x);
        maxY = std::max(maxY, v.pos.y);
    }
    EXPECT_LE(minX, 0.0f);
    EXPECT_LE(minY, 0.0f);
    EXPECT_GE(maxX, DisplayWidth);
    EXPECT_GE(maxY, DisplayHeight);
}

// [SECTION] Credits and the two end screens

TEST(Credits, NamesTheTeamsInAlignedColumnsAndGoesBack)
{
    AllMenus menus;
    menus.state.requested = menus.state.active = Credits;
    MenuDriver driver(menus.Draw("CreditsLayer"));
    // Expected lines with their padding spaces, so a shifted column no longer matches; each must
    // lie lower than the one before.
    const char* const lines[] = {
        "Made by:",
        "Game Engine and Tools:  Zorvigil engine team",
        "Graphics:               Zorvigil graphics team",
        "Gameplay and AI:        Zorvigil game team",
        "Built with:",
        "GLFW                    zlib licence",
        "Vulkan loader           Apache License 2.0",
        "Dear ImGui              MIT licence",
        "PortAudio               MIT licence",
        "tinyobjloader           MIT licence",
        "glm                     MIT licence",
        "libvorbis and libogg    BSD 3-clause licence",
    };
    float lastY = 0.0f;
    for (const char* line : lines)
    {
        const ScreenTextRun* pRun = driver.Text().Find(line);
        ASSERT_NE(pRun, nullptr) << line;
        EXPECT_GT(pRun->min.y, lastY);
        lastY = pRun->min.y;
    }
    ASSERT_TRUE(driver.Click("Go back"));
    EXPECT_EQ(menus.state.requested, MainMenu);
}

struct EndScreenCase
{
    const char* layer;
    const char* heading;
    const char* coinsLine;
    // How many space widths the heading starts to the right of the results lines.
    int leadingSpaces;
};

class EndScreenTest : public testing::TestWithParam<EndScreenCase>
{
};

TEST_P(EndScreenTest, ShowsTheResultsHandedOverAndGoesBack)
{
    const EndScreenCase& c = GetParam();
    AllMenus menus;
    testing::internal::CaptureStdout();
    // The results reach the screen through Enter; its printed line is captured and dropped.
    if (std::string(c.layer) == "GameOverLayer")
        menus.gameOver.Enter(EndOfMatch(7, 50.0f, 150.0f, 4));
    else
        menus.win.Enter(EndOfMatch(7, 50.0f, 150.0f, 4));
    testing::internal::GetCapturedStdout();
    // The state is set to the screen's own id, so Go back's request is a visible change.
    menus.state.requested = menus.state.active = std::string(c.layer) == "GameOverLayer" ? GameOver : Win;

    MenuDriver driver(menus.Draw(c.layer));
    const ScreenTextRun* pHeading = driver.Text().Find(c.heading);
    ASSERT_NE(pHeading, nullptr);
    for (const char* line :
         {"You have reached wave 7", c.coinsLine, "You have earned 100 coins for kills", "You have placed 4 towers in total"})
        EXPECT_TRUE(driver.Text().Contains(line)) << line;
    // The heading is centred over the results by its leading spaces.
    const ScreenTextRun* pResults = driver.Text().Find("You have reached wave 7");
    ASSERT_NE(pResults, nullptr);
    // Width of one space in the current font: 17 of them for GAME OVER and 15 for YOU WIN.
    const float space = ImGui::GetFont()->FindGlyph(' ')->AdvanceX;
    EXPECT_FLOAT_EQ(pHeading->min.x - pResults->min.x, static_cast<float>(c.leadingSpaces) * space);

    ASSERT_TRUE(driver.Click("Go back to main menu"));
    EXPECT_EQ(menus.state.requested, MainMenu);
}

INSTANTIATE_TEST_SUITE_P(
    EndScreens, EndScreenTest,
    testing::Values(EndScreenCase{"GameOverLayer", "GAME OVER", "You had 50.00 coins when you lost", 17},
                    EndScreenCase{"WinLayer", "YOU WIN", "You had 50.00 coins when you won", 15}),
    [](const testing::TestParamInfo<EndScreenCase>& info) { return std::string(info.param.layer); });

TEST(EndScreens, CoinsShowTwoDecimalsAndTotalsNone)
{
    AllMenus menus;
    testing::internal::CaptureStdout();
    // 3.456 shows as 3.46, and 1234.6 - 50 = 1184.6 earned shows as 1185.
    menus.gameOver.Enter(EndOfMatch(12, 3.456f, 1234.6f, 0));
    testing::internal::GetCapturedStdout();
    MenuDriver driver(menus.Draw("GameOverLayer"));
    EXPECT_TRUE(driver.Text().Contains("You had 3.46 coins when you lost"));
    EXPECT_TRUE(driver.Text().Contains("You have earned 1185 coins for kills"));
    EXPECT_TRUE(driver.Text().Contains("You have placed 0 towers in total"));
}

TEST(EndScreens, GameOverShowsTheEndlessRecordUntilTheNextMatch)
{
    AllMenus menus;
    testing::internal::CaptureStdout();
    menus.gameOver.Enter(EndOfMatch(12, 3.0f, 40.0f, 2));
    // Three portals, wave 12, and the new flag adds "(new!)".
    menus.gameOver.SetEndlessRecord(3, 12, true);
    testing::internal::GetCapturedStdout();
    {
        // This driver's scope ends before the second driver is made.
        MenuDriver driver(menus.Draw("GameOverLayer"));
        EXPECT_TRUE(driver.Text().Contains("Endless record with 3 portals: wave 12 (new!)"));
    }
    testing::internal::CaptureStdout();
    // A fresh Enter with no record set again clears the one shown before.
    menus.gameOver.Enter(EndOfMatch(4, 3.0f, 40.0f, 2));
    testing::internal::GetCapturedStdout();
    MenuDriver driver(menus.Draw("GameOverLayer"));
    EXPECT_FALSE(driver.Text().Contains("Endless record")) << "a later match that is not endless shows none";
}

// [SECTION] Options

namespace
{
    // The options menu over a profile with its own folder, so each change can be read back from disk.
    struct OptionsFixture
    {
        // Each fixture gets its own folder, removed again in the destructor.
        explicit OptionsFixture(const char* name)
        {
            folder = FreshFolder(name);
            // Replaces the profile's contents in place; options already holds this member's
            // address.
            menus.profile = UserProfile(folder, "");
            menus.state.requested = menus.state.active = Options;
        }
        ~OptionsFixture() { std::filesystem::remove_all(folder); }

        // Reads the settings file back from disk; a missing or unreadable file fails with the
        // loader's message.
        UserSettings Saved() const
        {
            UserSettings saved;
            std::string error;
            EXPECT_EQ(LoadUserSettings(menus.profile.GetSettingsPath(), &saved, &error), FileLoad::Loaded) << error;
            return saved;
        }

        std::string folder;
        AllMenus menus;
    };
}

TEST(Options, FullscreenCheckboxSwitchesTheWindowAtOnceAndIsSaved)
{
    OptionsFixture f("fullscreen");
    MenuDriver driver(f.menus.Draw("OptionsLayer"));
    ASSERT_TRUE(driver.Click("Fullscreen (F11)"));
    // The window sees one request per click, in order, and the file is rewritten each time.
    EXPECT_EQ(f.menus.window.fullscreenRequests, std::vector<bool>{true});
    EXPECT_TRUE(f.Saved().fullscreen);
    ASSERT_TRUE(driver.Click("Fullscreen (F11)"));
    EXPECT_EQ(f.menus.window.fullscreenRequests, (std::vector<bool>{true, false}));
    EXPECT_FALSE(f.Saved().fullscreen);
}

TEST(Options, F11TogglesFullscreenOncePerPress)
{
    OptionsFixture f("f11");
    MenuDriver driver(f.menus.Draw("OptionsLayer"));
    // The extra frame after the press checks that the key is not acted on twice.
    driver.PressKey(InputKeys::Fullscreen);
    driver.Frame();
    EXPECT_EQ(f.menus.window.fullscreenRequests, std::vector<bool>{true}) << "held or not, one press is one switch";
    EXPECT_TRUE(f.Saved().fullscreen);
}

TEST(Options, VsyncIsOnByDefaultAndSavedWhenTurnedOff)
{
    OptionsFixture f("vsync");
    // Vsync is on before anything is drawn or saved.
    EXPECT_TRUE(f.menus.profile.GetSettings().vsync);
    MenuDriver driver(f.menus.Draw("OptionsLayer"));
    EXPECT_FALSE(std::filesystem::exists(f.menus.profile.GetSettingsPath())) << "nothing is written before a change";
    ASSERT_TRUE(driver.Click("Vertical sync"));
    EXPECT_FALSE(f.Saved().vsync);
    EXPECT_TRUE(f.menus.window.fullscreenRequests.empty());
}

TEST(Options, VolumeSlidersReachTheAudioEngineAtOnceAndAreSavedOnRelease)
{
    OptionsFixture f("volume");
    MenuDriver driver(f.menus.Draw("OptionsLayer"));
    const ScreenTextRun* pLabel = driver.Text().Find("Music volume");
    ASSERT_NE(pLabel, nullptr);
    // The slider lies left of its label; a press at its left end sets the lowest value.
    const Zorva::Test::ScreenRect* pSlider = driver.Text().RectAt(ImVec2(pLabel->min.x - 140.0f, pLabel->Centre().y));
    ASSERT_NE(pSlider, nullptr);
    // One pixel inside the left edge selects the lowest value.
    driver.Ui().SetMouse(pSlider->min.x + 1.0f, pLabel->Centre().y);
    driver.Ui().SetMouseDown(true);
    driver.Frame();
    // The profile and the audio engine follow the drag at once; effects stay at full volume.
    EXPECT_EQ(f.menus.profile.GetSettings().musicVolume, 0);
    EXPECT_FLOAT_EQ(f.menus.audio.GetMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(f.menus.audio.GetEffectsVolume(), 1.0f);
    EXPECT_FALSE(std::filesystem::exists(f.menus.profile.GetSettingsPath())) << "not while dragging";
    driver.Ui().SetMouseDown(false);
    driver.Frame();
    // After the release both volumes are on disk, effects at its default 100.
    EXPECT_EQ(f.Saved().musicVolume, 0);
    EXPECT_EQ(f.Saved().effectsVolume, 100);
}

TEST(Options, InterfaceScaleChoiceIsSaved)
{
    OptionsFixture f("scale");
    MenuDriver driver(f.menus.Draw("OptionsLayer"));
    // The scale combo shows "Monitor" as the current choice; the click opens the list, and the
    // next frame shows "150%".
    ASSERT_TRUE(driver.Click("Monitor"));
    driver.Frame();
    ASSERT_TRUE(driver.Click("150%"));
    EXPECT_EQ(f.Saved().uiScalePercent, 150);
}

TEST(Options, ColourVisionChoiceIsSaved)
{
    const char* const labels[] = {"Red-green", "Blue-yellow", "High contrast"};
    const ColourVision values[] = {ColourVision::RedGreen, ColourVision::BlueYellow, ColourVision::HighContrast};
    // Each round builds a fresh fixture over the same folder name, which FreshFolder clears first.
    for (int i = 0; i < 3; ++i)
    {
        OptionsFixture f("vision");
        MenuDriver driver(f.menus.Draw("OptionsLayer"));
        ASSERT_TRUE(driver.Click("Default")) << "the combo shows the choice in force";
        driver.Frame();
        ASSERT_TRUE(driver.Click(labels[i]));
        EXPECT_EQ(f.Saved().colourVision, values[i]) << labels[i];
        driver.Frame();
        EXPECT_TRUE(driver.Shows(labels[i])) << "and shows it";
    }
}

// All hints seen turns the option off; turning it on again brings every hint back.
TEST(Options, ShowHintsBringsTheHintsBack)
{
    OptionsFixture f("hints");
    f.menus.profile.GetSettings().showHints = false;
    // A nonzero seen count, so its reset to 0 can be read back.
    f.menus.profile.GetSettings().hintsSeen = 31;
    MenuDriver driver(f.menus.Draw("OptionsLayer"));
    ASSERT_TRUE(driver.Click("Show hints"));
    EXPECT_TRUE(f.Saved().showHints);
    EXPECT_EQ(f.Saved().hintsSeen, 0);
    ASSERT_TRUE(driver.Click("Show hints"));
    EXPECT_FALSE(f.Saved().showHints);
}

// The fixture sets requested to Options, so the return to MainMenu is a change.
TEST(Options, GoBackReturnsToTheMainMenu)
{
    OptionsFixture f("back");
    MenuDriver driver(f.menus.Draw("OptionsLayer"));
    ASSERT_TRUE(driver.Click("Go Back"));
    EXPECT_EQ(f.menus.state.requested, MainMenu);
}

TEST(Options, F11LeavesAFullscreenThatTheCommandLineChoseAgainstTheSavedSetting)
{
    ClosableWindow window;
    ApplicationServices services;
    services.window = &window;
    ApplicationConfig config;
    config.fullscreen = true; // --fullscreen, while the saved choice is windowed
    // No audio engine in these services; only the window matters here.
    Application application(config, services);
    LayerState state;
    const std::string folder = FreshFolder("f11-command-line");
    UserProfile profile(folder, "");
    OptionsLayer options(&state, &application, &profile);
    // The saved choice is windowed while the window starts fullscreen.
    ASSERT_FALSE(profile.GetSettings().fullscreen);

    MenuDriver driver([&] {
        options.UpdateShortcuts();
        options.Render(0.0f);
    });
    driver.PressKey(InputKeys::Fullscreen);
    // F11 switches from the window's actual state, fullscreen, to windowed, and the saved choice
    // stays windowed.
    EXPECT_EQ(window.fullscreenRequests, std::vector<bool>{false});
    UserSettings saved;
    std::string error;
    EXPECT_EQ(LoadUserSettings(profile.GetSettingsPath(), &saved, &error), FileLoad::Loaded) << error;
    EXPECT_FALSE(saved.fullscreen);
    std::filesystem::remove_all(folder);
}

// [SECTION] The interface scale a setting gives: "Monitor" (0) follows the monitor's content
// scale, and a tall window on a monitor that reports none still gets larger text.

TEST(InterfaceScale, ChosenFromTheSettingTheMonitorAndTheWindowHeight)
{
    struct Row
    {
        const char* what;
        int percent;
        float contentScale;
        float windowHeight;
        float expected;
    };
    // A chosen percent is used as is up to MaxUiScale; 0 takes the larger of the monitor's scale
    // and one from the window height, never below 1.0: 2160 rows give 2.0, 1440 give 1.25, 1024
    // and 600 give 1.0.
    const Row rows[] = {
        {"a chosen scale is kept", 150, 1.0f, 800.0f, 1.5f},
        {"a chosen scale ignores the monitor", 100, 2.0f, 2160.0f, 1.0f},
        {"the setting's range", 400, 1.0f, 800.0f, MaxUiScale},
        {"Monitor: an ordinary display", 0, 1.0f, 1024.0f, 1.0f},
        {"Monitor: a HiDPI monitor", 0, 2.0f, 1080.0f, 2.0f},
        {"Monitor: 4K that reports no scale", 0, 1.0f, 2160.0f, 2.0f},
        {"Monitor: 1440 rows, a quarter step down", 0, 1.0f, 1440.0f, 1.25f},
        {"Monitor: the larger of the two", 0, 2.5f, 2160.0f, 2.5f},
        {"Monitor: never below 100 % for a small window", 0, 1.0f, 600.0f, 1.0f},
    };
    for (const Row& row : rows)
        EXPECT_FLOAT_EQ(ChooseUiScale(row.percent, row.contentScale, row.windowHeight), row.expected) << row.what;
}

// The font is rasterised at the scale's size, and sizes given at 100 % follow it.
TEST(InterfaceScale, FontAndSizesFollowTheScale)
{
    // Scale 1.5 over a 13-pixel font: 13 x 1.5 = 19.5, rasterised at 20.
    HeadlessImGui ui(1280.0f, 800.0f, 1.5f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 20.0f);
    // UiScale is the ratio of the rasterised font sizes, 20 / 13, about 1.538 rather than 1.5, so
    // Scaled(13) comes out at exactly 20.
    EXPECT_FLOAT_EQ(UiScale(), 20.0f / 13.0f);
    EXPECT_FLOAT_EQ(Scaled(13.0f), 20.0f);
    // A padding of 4 at 100 % becomes floor(4 x 20 / 13) = floor(6.15) = 6.
    EXPECT_FLOAT_EQ(ImGui::GetStyle().FramePadding.x, std::floor(4.0f * 20.0f / 13.0f));
}
