// The match advances in fixed steps: the same seed and the same commands give the same match
// whatever the frame rate, and at exactly 60 frames per second the match plays as it always did.

#include "MatchDriver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorva;
using Zorva::Test::MatchDriver;
using Zorva::Test::MatchOutcome;

namespace
{
    constexpr float Dt60 = 1.0f / 60.0f;
    constexpr int P5 = 16; // the settings' default portal, at (1500, 0, 0)

    // A defence that holds: no ship reaches the core, so the camera never shakes.
    void BuildStrongDefence(MatchDriver& driver)
    {
        driver.World().coins = 1.0e6f;
        const GridCell cells[] = {{13, 1}, {13, -1}, {10, 1}, {10, -1}, {6, 1}, {6, -1}, {2, 1}, {2, -1}};
        for (GridCell cell : cells)
        {
            ASSERT_TRUE(driver.BuyTower(TowerKind::Archer, cell));
            ASSERT_TRUE(driver.UpgradeTower(cell));
        }
        driver.World().coins = 0.0f;
    }
}

// The state after every 60th step of a defended match played one step per 1/60 s frame, as
// recorded before the match moved to fixed steps. A change here changes how the game plays.
TEST(GameFixedStep, SixtyFramesPerSecondPlayTheRecordedMatch)
{
    const uint64_t expected[] = {
        14442750305429010877ull, 13585342249950594372ull, 14806883028162697288ull,
        15219077857964659484ull, 5095758717160438150ull, 3473561037295692578ull,
        12381436363029461648ull, 4577182069582033357ull, 8174073531003315103ull,
        12616276309117327984ull, 9185126791641019291ull, 6973013627821866283ull,
        4864455256802873763ull, 7660445494816310497ull, 10543475106332568717ull,
        3886263812849450483ull, 13488763720659800936ull, 15129251195058618450ull,
        18408445755236221143ull, 17232311475690242429ull, 16188201154288615311ull,
        11410270127001044434ull, 7392333426775082929ull, 1269344514920316507ull,
        3289321323118253565ull, 12482094729047608746ull, 18036683205912638717ull,
        11441563245175134525ull, 10622092566931001015ull, 7623074082349915221ull,
        5582055926245408965ull, 10410753048165321418ull, 2752571405564819922ull,
        3713562046104290497ull, 14091943280089361719ull, 13372087782088656927ull,
        4901134270604500889ull, 6788997681286021429ull, 6611393943144209635ull,
        5082862523875065889ull, 3813338854759410437ull, 16142644976336403173ull,
        9814038253137972534ull, 18139198726175100234ull, 6712109414005362344ull,
        12180885864922973982ull, 11815922463253480918ull, 7491814789788702011ull,
        9784459859206061507ull, 14404497314968734709ull, 2194051539209446889ull,
        4999036727705146061ull, 1702250456729553971ull, 8676065666286221529ull,
        13935552161054658503ull, 13789672245827410570ull, 9125396595722888621ull,
        5672974768830090320ull, 3538402506802302414ull, 13671242459629527481ull,
    };
    MatchDriver driver;
    driver.Start(31, 3, P5);
    BuildStrongDefence(driver);
    std::vector<uint64_t> hashes;
    for (int step = 1; step <= 3600; ++step)
    {
        if (step == 1500)
        {
            ASSERT_TRUE(driver.SellTower(GridCell{2, -1}));
        }
        if (step == 2400)
        {
            ASSERT_TRUE(driver.BuyTower(TowerKind::Canon, GridCell{3, 3}));
        }
        if (step == 2700)
        {
            ASSERT_TRUE(driver.UpgradeTower(GridCell{3, 3}));
        }
        driver.Step(Dt60);
        ASSERT_EQ(0, driver.World().shakeCount) << "step " << step;
        if (step % 60 == 0)
            hashes.push_back(driver.StateHash());
    }
    ASSERT_EQ(MatchOutcome::Running, driver.Outcome());
    EXPECT_EQ(1415.0f, driver.World().coins);
    EXPECT_EQ(3, driver.World().wave);
    ASSERT_EQ(std::size(expected), hashes.size());
    for (size_t i = 0; i < hashes.size(); ++i)
        EXPECT_EQ(expected[i], hashes[i]) << "after step " << (i + 1) * 60;
}
