// First-match hints: each comes at its moment, one at a time, and once done (dismissed, or the
// player did what it says) never comes back, not after the settings are saved and read again;
// the options bring them back. The match never waits for them.

#include "GameUiDriver.h"

#include "Zorvigil/Hud/FirstMatchHints.h"
#include "Zorvigil/Controls/Controls.h"
#include "Zorvigil/User/UserProfile.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <filesystem>
#include <string>

using namespace Zorva;
using Zorva::Test::GameUiDriver;

namespace
{
    HintSituation Situation(bool placing, int towers, bool selected = false, int wave = 0, int speed = 1)
    {
        HintSituation s;
        s.placing = placing;
        s.towers = towers;
        s.hasSelection = selected;
        s.wave = wave;
        s.speed = speed;
        return s;
    }

    std::string FreshFolder(const char* name)
    {
        const std::string folder = (std::filesystem::temp_directory_path() /
                                    ("zorvigil-hints-" + std::string(name) + "-" + std::to_string(getpid())))
                                       .string();
        std::filesystem::remove_all(folder);
        return folder;
    }

    const ImGuiWindow* HintWindow()
    {
        const ImGuiWindow* pWindow = ImGui::FindWindowByName("Hint");
        return pWindow && pWindow->Active && !pWindow->Hidden ? pWindow : nullptr;
    }
}

// The order a first match takes, frame by frame: which hint is up after each situation.
TEST(FirstMatchHints, EachComesAtItsMomentAndGoesWhenDone)
{
    struct Row
    {
        const char* what;
        HintSituation situation;
        bool dismiss; // the player presses "Got it" in this frame, after the update
        int showing;  // after the frame
    };
    const Row rows[] = {
        {"match starts", Situation(false, 0), false, BuyHint},
        {"still nothing bought", Situation(false, 0), false, BuyHint},
        {"buys: placing", Situation(true, 0), false, PlaceHint},
        {"places the tower", Situation(false, 1), false, WaveLineHint},
        {"reads the wave line", Situation(false, 1), true, -1},
        {"next frame", Situation(false, 1), false, UpgradeHint},
        {"buys again: the hint waits", Situation(true, 1), false, -1},
        {"placing is done, upgrade hint again", Situation(false, 2), false, UpgradeHint},
        {"selects a tower", Situation(false, 2, true), false, -1},
        {"first wave, menu open: later", Situation(false, 2, true, 1), false, -1},
        {"menu closed", Situation(false, 2, false, 1), false, SpeedHint},
        {"fast-forwards", Situation(false, 2, false, 1, 2), false, -1},
        {"nothing left", Situation(false, 0), false, -1},
    };
    UserSettings settings;
    FirstMatchHints hints;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(row.dismiss && hints.Showing() < 0);
        hints.Update(row.situation, settings, 1.0f / 60.0f);
        if (row.dismiss)
        {
            EXPECT_TRUE(hints.Dismiss(settings));
        }
        EXPECT_EQ(hints.Showing(), row.showing);
    }
    EXPECT_EQ(settings.hintsSeen, (1 << HintCount) - 1);
    EXPECT_FALSE(settings.showHints) << "every hint seen: the option reads off";
}

TEST(FirstMatchHints, AHintLeftUpCountsAsReadAfterItsTime)
{
    UserSettings settings;
    FirstMatchHints hints;
    hints.Update(Situation(false, 0), settings, 0.0f);
    ASSERT_EQ(hints.Showing(), BuyHint);
    EXPECT_FALSE(hints.Update(Situation(false, 0), settings, FirstMatchHints::ShownSeconds - 1.0f));
    EXPECT_EQ(hints.Showing(), BuyHint);
    EXPECT_TRUE(hints.Update(Situation(false, 0), settings, 1.0f)) << "the settings changed: save them";
    EXPECT_EQ(hints.Showing(), -1);
    EXPECT_EQ(settings.hintsSeen, 1 << BuyHint);
}

TEST(FirstMatchHints, NoneWithTheOptionOff)
{
    UserSettings settings;
    settings.showHints = false;
    FirstMatchHints hints;
    hints.Update(Situation(false, 0), settings, 0.1f);
    EXPECT_EQ(hints.Showing(), -1);
}

// Through the game: a new profile's match shows the first hint in a window clear of the heads-up
// windows; H dismisses it without pausing anything; the profile's file keeps it; a new match on
// the profile read back from disk does not show it again; the option brings it back.
TEST(FirstMatchHints, DismissedOnceNeverAgainAcrossSaveAndLoadUntilTheOptionsBringThemBack)
{
    const std::string folder = FreshFolder("dismiss");
    {
        UserProfile profile(folder, "");
        profile.Load();
        GameUiDriver driver(16, 1280.0f, 800.0f);
        driver.Layer().SetUserProfile(&profile);
        driver.Frames(3);
        const ImGuiWindow* pHint = HintWindow();
        ASSERT_NE(pHint, nullptr) << "a new profile's first match";
        EXPECT_TRUE(driver.Shows("Got it (H)"));
        EXPECT_EQ(driver.Layer().GetHints().Showing(), BuyHint);
        // Clear of the heads-up window, the speed button and the next-wave line.
        const HudBox hint = HudBox::Of(glm::vec2(pHint->Pos.x, pHint->Pos.y), glm::vec2(pHint->Size.x, pHint->Size.y));
        for (const char* name : {"InGame Menu", "Game speed", "Next wave", "Minimap"})
        {
            const ImGuiWindow* pOther = ImGui::FindWindowByName(name);
            ASSERT_NE(pOther, nullptr) << name;
            EXPECT_FALSE(hint.Overlaps(HudBox::Of(glm::vec2(pOther->Pos.x, pOther->Pos.y),
                                                  glm::vec2(pOther->Size.x, pOther->Size.y))))
                << name;
        }

        const int steps = driver.Match().Game().GetStepCount();
        driver.PressKey(InputKeys::DismissHint);
        driver.Frames(2);
        EXPECT_GT(driver.Match().Game().GetStepCount(), steps) << "the match runs on";
        EXPECT_EQ(HintWindow(), nullptr);
        EXPECT_EQ(profile.GetSettings().hintsSeen, 1 << BuyHint);
        driver.Frames(30);
        EXPECT_EQ(HintWindow(), nullptr) << "nothing else is due before a purchase";
    }

    UserProfile reread(folder, "");
    reread.Load();
    EXPECT_EQ(reread.GetSettings().hintsSeen, 1 << BuyHint) << "kept in the settings file";
    EXPECT_TRUE(reread.GetSettings().showHints);
    {
        GameUiDriver driver(16, 1280.0f, 800.0f);
        driver.Layer().SetUserProfile(&reread);
        driver.Frames(10);
        EXPECT_EQ(HintWindow(), nullptr) << "dismissed once, never again";
        ASSERT_TRUE(driver.Click("Buy Archer Tower"));
        driver.Frames(2);
        EXPECT_EQ(driver.Layer().GetHints().Showing(), PlaceHint) << "the next one still comes";
        ASSERT_TRUE(driver.Click("Got it (H)"));
        EXPECT_TRUE(driver.Shop().IsPlacing()) << "the click was the hint's, not the map's";
        EXPECT_EQ(driver.World().towers.Count(), 0);
    }

    // The option, as the options menu sets it, brings them all back.
    reread.GetSettings().showHints = true;
    reread.GetSettings().hintsSeen = 0;
    {
        GameUiDriver driver(16, 1280.0f, 800.0f);
        driver.Layer().SetUserProfile(&reread);
        driver.Frames(3);
        EXPECT_EQ(driver.Layer().GetHints().Showing(), BuyHint);
    }
    std::filesystem::remove_all(folder);
}

// Without a profile (tests, headless matches) there are no hints.
TEST(FirstMatchHints, NoProfileNoHints)
{
    GameUiDriver driver(16, 1280.0f, 800.0f);
    driver.Frames(5);
    EXPECT_EQ(HintWindow(), nullptr);
}

// A hint's time runs on while its moment is interrupted (an upgrade menu open), and what the
// player did before a hint's turn came needs no hint: after a long look at an upgrade menu
// neither the next-wave hint nor "upgrade or sell" comes back.
TEST(FirstMatchHints, TheTimeRunsOnWhileAMenuIsOpenAndWhatWasDoneNeedsNoHint)
{
    UserSettings settings;
    settings.hintsSeen = (1 << BuyHint) | (1 << PlaceHint);
    FirstMatchHints hints;
    hints.Update(Situation(false, 1), settings, 1.0f);
    ASSERT_EQ(hints.Showing(), WaveLineHint);
    for (int second = 0; second < 30; ++second)
    {
        hints.Update(Situation(false, 1, true), settings, 1.0f);
        EXPECT_EQ(hints.Showing(), -1) << "hidden while the menu is open";
    }
    hints.Update(Situation(false, 1), settings, 1.0f / 60.0f);
    EXPECT_EQ(hints.Showing(), -1);
    EXPECT_NE(settings.hintsSeen & (1 << WaveLineHint), 0) << "its time ran out behind the menu";
    EXPECT_NE(settings.hintsSeen & (1 << UpgradeHint), 0) << "the player has opened an upgrade menu";

    // A player who fast-forwards and places before those hints' turns.
    UserSettings fresh;
    FirstMatchHints early;
    early.Update(Situation(false, 0, false, 1, 2), fresh, 0.1f);
    EXPECT_NE(fresh.hintsSeen & (1 << SpeedHint), 0);
    EXPECT_EQ(early.Showing(), BuyHint);
}

// Each hint names what the player plays with: clicks, the bound keys, or the bound pad buttons.
TEST(FirstMatchHints, NameTheBoundKeyOrButtonForKeysAndPadPlayers)
{
    struct Row
    {
        int hint;
        HintInput input;
        void (*bind)(Controls&);
        std::string text;
    };
    auto none = [](Controls&) {};
    const Row rows[] = {
        {BuyHint, HintInput::Keys, none, "Buy a tower: press 1 for an Archer\nor 2 for a Canon."},
        {BuyHint, HintInput::Keys, [](Controls& c) { c.Get(ControlAction::BuyArcher).key = 'Q'; },
         "Buy a tower: press Q for an Archer\nor 2 for a Canon."},
        {BuyHint, HintInput::Pad, none, "Buy a tower: press X for an Archer\nor LB for a Canon."},
        {BuyHint, HintInput::Mouse, none, "Buy a tower: click \"Buy Archer Tower\"\nor \"Buy Canon Tower\" at the top left."},
        {PlaceHint, HintInput::Keys, none,
         "Step the cursor with the arrow keys and\npress Enter to build.\nA dashed, crossed ring: the cell is taken.\n"
         "C cancels."},
        {PlaceHint, HintInput::Pad, [](Controls& c) { c.Get(ControlAction::Cancel).pad = PadButton::Back; },
         "Steer the cursor with the left stick and\npress the buy button again to build.\n"
         "A dashed, crossed ring: the cell is taken.\nBack cancels."},
        {PlaceHint, HintInput::Mouse, none,
         "Click a free cell to build the tower.\nA dashed, crossed ring: the cell is taken.\nRight click cancels."},
        {UpgradeHint, HintInput::Keys, none, "Tab selects a tower: U upgrades it,\nDelete sells it."},
        {UpgradeHint, HintInput::Keys, [](Controls& c) { c.Get(ControlAction::NextTower).key = 0; },
         "Select a tower to upgrade or sell it."},
        {UpgradeHint, HintInput::Pad, none, "Y selects a tower to upgrade or sell it."},
        {SpeedHint, HintInput::Pad, none, "Back or \"Speed x1\" at the top right\nfast-forwards the match."},
        {SpeedHint, HintInput::Keys, [](Controls& c) { c.Get(ControlAction::Speed).key = 'G'; },
         "G or \"Speed x1\" at the top right\nfast-forwards the match."},
    };
    for (const Row& row : rows)
    {
        Controls controls;
        row.bind(controls);
        EXPECT_EQ(FirstMatchHints::Text(row.hint, row.input, controls), row.text);
    }
}

// Through the game: a player who buys with the key is told to place with the keys.
TEST(FirstMatchHints, AKeysPlayerIsToldTheKeys)
{
    UserProfile profile;
    profile.GetSettings().hintsSeen = 1 << BuyHint;
    GameUiDriver driver(16, 1280.0f, 800.0f);
    driver.Layer().SetUserProfile(&profile);
    driver.Frames(2);
    driver.PressKey('1');
    driver.Frames(3);
    ASSERT_TRUE(driver.Shop().IsPlacing());
    EXPECT_EQ(driver.Layer().GetHints().Showing(), PlaceHint);
    EXPECT_TRUE(driver.Shows("press Enter to build."));
    EXPECT_TRUE(driver.Shows("C cancels."));
    EXPECT_FALSE(driver.Shows("Right click cancels."));
}
