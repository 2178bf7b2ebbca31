// The placement ring free and blocked, and the selected tower's range now and next, stay apart
// for players with the common colour-vision deficiencies. The rings are drawn by the game's own
// code into the user interface's draw lists, rasterised here into pixels, each deficiency is
// simulated on the pixels (Machado, Oliveira and Fernandes 2009, severity 1.0, in linear RGB), and
// each pair must differ by at least 20 in CIEDE2000 or by a pattern measured on the pixels. Every
// signal also stands out from the ground, and the minimap's marks from the map and from each other
// where their shapes are alike, by a contrast of at least 3:1 under each deficiency.

#include "GameUiDriver.h"
#include "HeadlessImGui.h"

#include "Zorvigil/Entities/Camera.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/TowerKinds.h"
#include "Zorvigil/Hud/HudLayout.h"
#include "Zorvigil/Scene/Picking.h"
#include "Zorvigil/Scene/RangeRing.h"
#include "Zorvigil/Scene/SignalPalette.h"
#include "Zorvigil/User/UserProfile.h"

#include "Engine/Application.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace Zorva;
using Zorva::Test::HeadlessImGui;

namespace
{
    // [SECTION] Colour science: sRGB -> linear -> XYZ (D65) -> CIELAB, and CIEDE2000.

    struct Rgb
    {
        double r, g, b;
    };
    struct Lab
    {
        double l, a, b;
    };

    double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

    Lab LinearToLab(const Rgb& c)
    {
        const double x = 0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b;
        const double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
        const double z = 0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b;
        auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
        const double fx = f(x / 0.95047);
        const double fy = f(y / 1.0);
        const double fz = f(z / 1.08883);
        return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
    }

    double Radians(double degrees) { return degrees * 3.14159265358979323846 / 180.0; }

    // Sharma, Wu and Dalal (2005), "The CIEDE2000 colour-difference formula: implementation notes".
    double DeltaE2000(const Lab& c1, const Lab& c2)
    {
        const double pow25 = std::pow(25.0, 7.0);
        const double cBar = (std::hypot(c1.a, c1.b) + std::hypot(c2.a, c2.b)) / 2.0;
        const double g = 0.5 * (1.0 - std::sqrt(std::pow(cBar, 7.0) / (std::pow(cBar, 7.0) + pow25)));
        const double a1 = (1.0 + g) * c1.a;
        const double a2 = (1.0 + g) * c2.a;
        const double cp1 = std::hypot(a1, c1.b);
        const double cp2 = std::hypot(a2, c2.b);
        auto hue = [](double b, double a) {
            if (a == 0.0 && b == 0.0)
                return 0.0;
            const double h = std::atan2(b, a) * 180.0 / 3.14159265358979323846;
            return h < 0.0 ? h + 360.0 : h;
        };
        const double h1 = hue(c1.b, a1);
        const double h2 = hue(c2.b, a2);
        const double dL = c2.l - c1.l;
        const double dC = cp2 - cp1;
        double dh = 0.0;
        if (cp1 * cp2 != 0.0)
        {
            dh = h2 - h1;
            if (dh > 180.0)
                dh -= 360.0;
            else if (dh < -180.0)
                dh += 360.0;
        }
        const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2.0));
        const double lBar = (c1.l + c2.l) / 2.0;
        const double cpBar = (cp1 + cp2) / 2.0;
        double hBar = h1 + h2;
        if (cp1 * cp2 != 0.0)
        {
            if (std::fabs(h1 - h2) <= 180.0)
                hBar = (h1 + h2) / 2.0;
            else
                hBar = h1 + h2 < 360.0 ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
        }
        const double t = 1.0 - 0.17 * std::cos(Radians(hBar - 30.0)) + 0.24 * std::cos(Radians(2.0 * hBar)) +
                         0.32 * std::cos(Radians(3.0 * hBar + 6.0)) - 0.20 * std::cos(Radians(4.0 * hBar - 63.0));
        const double dTheta = 30.0 * std::exp(-std::pow((hBar - 275.0) / 25.0, 2.0));
        const double rc = 2.0 * std::sqrt(std::pow(cpBar, 7.0) / (std::pow(cpBar, 7.0) + pow25));
        const double sl = 1.0 + 0.015 * std::pow(lBar - 50.0, 2.0) / std::sqrt(20.0 + std::pow(lBar - 50.0, 2.0));
        const double sc = 1.0 + 0.045 * cpBar;
        const double sh = 1.0 + 0.015 * cpBar * t;
        const double rt = -std::sin(Radians(2.0 * dTheta)) * rc;
        return std::sqrt(std::pow(dL / sl, 2.0) + std::pow(dC / sc, 2.0) + std::pow(dH / sh, 2.0) +
                         rt * (dC / sc) * (dH / sh));
    }

    // Machado, Oliveira and Fernandes (2009), severity 1.0; applied to linear RGB.
    struct Deficiency
    {
        const char* name;
        double m[3][3];
    };
    constexpr Deficiency NormalVision{"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    constexpr Deficiency Protanopia{"protanopia",
                                    {{0.152286, 1.052583, -0.204868},
                                     {0.114503, 0.786281, 0.099216},
                                     {-0.003882, -0.048116, 1.051998}}};
    constexpr Deficiency Deuteranopia{"deuteranopia",
                                      {{0.367322, 0.860646, -0.227968},
                                       {0.280085, 0.672501, 0.047413},
                                       {-0.011820, 0.042940, 0.968881}}};
    constexpr Deficiency Tritanopia{"tritanopia",
                                    {{1.255528, -0.076749, -0.178779},
                                     {-0.078411, 0.930809, 0.147602},
                                     {0.004733, 0.691367, 0.303900}}};
    constexpr Deficiency Deficiencies[] = {NormalVision, Protanopia, Deuteranopia, Tritanopia};

    Rgb Simulate(const Deficiency& d, const Rgb& linear)
    {
        const double in[3] = {linear.r, linear.g, linear.b};
        double out[3];
        for (int i = 0; i < 3; ++i)
            out[i] = std::clamp(d.m[i][0] * in[0] + d.m[i][1] * in[1] + d.m[i][2] * in[2], 0.0, 1.0);
        return Rgb{out[0], out[1], out[2]};
    }

    // [SECTION] Pixels: the user interface's triangles rasterised as the GPU blends them into an
    // 8-bit UNORM target (sRGB-encoded values blended directly).

    constexpr int Size = 512;
    const Rgb Ground{13.0 / 255.0, 13.0 / 255.0, 26.0 / 255.0}; // the frame's clear colour

    struct Image
    {
        std::vector<Rgb> pixels = std::vector<Rgb>(Size * Size, Ground);
        Rgb& At(int x, int y) { return pixels[y * Size + x]; }
    };

    void Rasterise(const ImDrawData* pData, Image& image)
    {
        for (int l = 0; l < pData->CmdListsCount; ++l)
        {
            const ImDrawList* pList = pData->CmdLists[l];
            for (int i = 0; i + 2 < pList->IdxBuffer.Size; i += 3)
            {
                const ImDrawVert* v[3] = {&pList->VtxBuffer[pList->IdxBuffer[i]], &pList->VtxBuffer[pList->IdxBuffer[i + 1]],
                                          &pList->VtxBuffer[pList->IdxBuffer[i + 2]]};
                const float area = (v[1]->pos.x - v[0]->pos.x) * (v[2]->pos.y - v[0]->pos.y) -
                                   (v[2]->pos.x - v[0]->pos.x) * (v[1]->pos.y - v[0]->pos.y);
                if (std::fabs(area) < 1e-6f)
                    continue;
                const int x0 = std::max(0, int(std::floor(std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}))));
                const int x1 = std::min(Size - 1, int(std::ceil(std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}))));
                const int y0 = std::max(0, int(std::floor(std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}))));
                const int y1 = std::min(Size - 1, int(std::ceil(std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}))));
                for (int y = y0; y <= y1; ++y)
                {
                    for (int x = x0; x <= x1; ++x)
                    {
                        const float px = float(x) + 0.5f;
                        const float py = float(y) + 0.5f;
                        float w[3];
                        for (int k = 0; k < 3; ++k)
                        {
                            const ImVec2& a = v[(k + 1) % 3]->pos;
                            const ImVec2& b = v[(k + 2) % 3]->pos;
                            w[k] = ((b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y)) / area;
                        }
                        if (w[0] < 0.0f || w[1] < 0.0f || w[2] < 0.0f)
                            continue;
                        double c[4] = {0, 0, 0, 0};
                        for (int k = 0; k < 3; ++k)
                        {
                            const ImVec4 col = ImGui::ColorConvertU32ToFloat4(v[k]->col);
                            c[0] += w[k] * col.x;
                            c[1] += w[k] * col.y;
                            c[2] += w[k] * col.z;
                            c[3] += w[k] * col.w;
                        }
                        Rgb& d = image.At(x, y);
                        d = Rgb{c[0] * c[3] + d.r * (1.0 - c[3]), c[1] * c[3] + d.g * (1.0 - c[3]),
                                c[2] * c[3] + d.b * (1.0 - c[3])};
                    }
                }
            }
        }
    }

    // Straight down onto the ground, the rings' centre in the middle of the image.
    Camera TopDownCamera()
    {
        Camera camera;
        camera.view = glm::lookAt(glm::vec3(0.0f, 1200.0f, 0.0f), glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, -1.0f));
        camera.projection = glm::perspective(glm::radians(45.0f), 1.0f, 10.0f, 5000.0f);
        return camera;
    }

    Image Draw(const RangeRings& rings)
    {
        HeadlessImGui ui{static_cast<float>(Size), static_cast<float>(Size)};
        // Geometry-only smooth lines, so every pixel comes from vertex colours alone.
        ImGui::GetStyle().AntiAliasedLinesUseTex = false;
        ui.BeginFrame();
        DrawRangeRings(ImGui::GetBackgroundDrawList(), TopDownCamera(), glm::vec2(Size, Size), rings, 0.0f);
        ui.EndFrame();
        Image image;
        Rasterise(ImGui::GetDrawData(), image);
        return image;
    }

    // [SECTION] What a player sees along a ring, under a deficiency.

    struct RingLook
    {
        Lab colour;     // the median of the lit samples
        double lit;     // share of the samples along the ring that are lit
        int gaps;       // runs of unlit samples between lit ones: the dashes' gaps
        bool centreLit; // something drawn on the ring's centre cell (the blocked cross)
    };

    constexpr int Samples = 720;

    RingLook Look(Image& image, const RangeRing& ring, const Deficiency& d)
    {
        const Camera camera = TopDownCamera();
        const Lab ground = LinearToLab(Simulate(d, Rgb{ToLinear(Ground.r), ToLinear(Ground.g), ToLinear(Ground.b)}));
        auto seen = [&](glm::vec3 world, Lab* pLab) {
            glm::vec2 p;
            WorldToScreen(camera, world, glm::vec2(Size, Size), p);
            const Rgb& c = image.At(std::clamp(int(p.x), 0, Size - 1), std::clamp(int(p.y), 0, Size - 1));
            *pLab = LinearToLab(Simulate(d, Rgb{ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)}));
            return DeltaE2000(*pLab, ground) > 15.0;
        };

        RingLook look{};
        std::vector<Lab> lit;
        bool previous = false;
        bool first = false;
        for (int i = 0; i < Samples; ++i)
        {
            const double a = 2.0 * 3.14159265358979323846 * i / Samples;
            Lab lab;
            const bool on = seen(ring.centre + glm::vec3(std::cos(a), 0.0, std::sin(a)) * ring.radius, &lab);
            if (on)
                lit.push_back(lab);
            if (i == 0)
                first = on;
            else if (previous && !on)
                ++look.gaps;
            previous = on;
        }
        if (previous && !first && !lit.empty())
            ++look.gaps; // the run that wraps round to the start
        look.lit = double(lit.size()) / Samples;
        std::sort(lit.begin(), lit.end(), [](const Lab& x, const Lab& y) { return x.l < y.l; });
        look.colour = lit.empty() ? ground : lit[lit.size() / 2];
        Lab centre;
        look.centreLit = seen(ring.centre + glm::vec3(15.0f, 0.0f, 15.0f), &centre);
        return look;
    }

    struct PaletteCase
    {
        ColourVision vision;
        const char* name;
        // The deficiencies whose pairs this palette keeps apart by colour alone.
        std::vector<const Deficiency*> byColour;
    };

    void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.name; }

    Tower SelectedCanon(int level)
    {
        Tower tower;
        tower.kind = TowerKind::Canon;
        tower.level = level;
        tower.gridCell = GridCell{0, 0};
        for (int i = 0; i < 3; ++i)
            tower.stats[i].range = TowerKinds[TowerKind::Canon].levels[i].range;
        tower.stats[0].range = TowerKinds[TowerKind::Canon].levels[level - 1].range;
        return tower;
    }
}

// [SECTION] The colour difference, against the published test data.

TEST(ColourDifference, MatchesSharmasCiede2000TestPairs)
{
    struct Pair
    {
        Lab a, b;
        double deltaE;
    };
    const Pair pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {50.0, 0.0, -2.5}, 4.3065},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
        {{50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
        {{50.0, 2.5, 0.0}, {58.0, 24.0, 15.0}, 19.4535},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const Pair& p : pairs)
    {
        EXPECT_NEAR(DeltaE2000(p.a, p.b), p.deltaE, 1e-4);
        EXPECT_NEAR(DeltaE2000(p.b, p.a), p.deltaE, 1e-4) << "symmetric";
    }
    // sRGB white is L 100, a 0, b 0 under D65.
    const Lab white = LinearToLab(Rgb{1.0, 1.0, 1.0});
    EXPECT_NEAR(white.l, 100.0, 1e-3);
    EXPECT_NEAR(white.a, 0.0, 1e-2);
    EXPECT_NEAR(white.b, 0.0, 1e-2);
}

// A deficiency's matrix keeps grey grey (each row sums to 1), and protanopia really does fold
// red onto green: the default blocked red and placing green-cyan come closer under it.
TEST(ColourDifference, TheSimulationFoldsRedOntoGreenForProtanopia)
{
    for (const Deficiency& d : Deficiencies)
        for (const auto& row : d.m)
            EXPECT_NEAR(row[0] + row[1] + row[2], 1.0, 1e-3) << d.name;
    const Rgb red{ToLinear(0.9), ToLinear(0.1), ToLinear(0.1)};
    const Rgb green{ToLinear(0.1), ToLinear(0.7), ToLinear(0.1)};
    const double normal = DeltaE2000(LinearToLab(red), LinearToLab(green));
    const double folded = DeltaE2000(LinearToLab(Simulate(Protanopia, red)), LinearToLab(Simulate(Protanopia, green)));
    EXPECT_GT(normal, 60.0);
    EXPECT_LT(folded, normal / 2.0);
}

// [SECTION] The rings under every palette.

class ColourVisionTest : public testing::TestWithParam<PaletteCase>
{
};

TEST_P(ColourVisionTest, PlacementAndRangeRingsStayApartUnderEveryDeficiency)
{
    const PaletteCase& c = GetParam();
    const SignalPalette& palette = PaletteFor(c.vision);
    const Tower none;
    const RangeRings free = RangeRingsFor(TowerKind::Canon, GridCell{0, 0}, false, false, none, palette);
    const RangeRings blocked = RangeRingsFor(TowerKind::Canon, GridCell{0, 0}, true, false, none, palette);
    const RangeRings selected = RangeRingsFor(0, GridCell{0, 0}, false, true, SelectedCanon(1), palette);
    ASSERT_EQ(free.count, 1);
    ASSERT_EQ(blocked.count, 1);
    ASSERT_EQ(selected.count, 2);
    Image freeImage = Draw(free);
    Image blockedImage = Draw(blocked);
    Image selectedImage = Draw(selected);

    for (const Deficiency& d : Deficiencies)
    {
        SCOPED_TRACE(d.name);
        const RingLook f = Look(freeImage, free.rings[0], d);
        const RingLook b = Look(blockedImage, blocked.rings[0], d);
        const RingLook now = Look(selectedImage, selected.rings[0], d);
        const RingLook next = Look(selectedImage, selected.rings[1], d);

        // Each ring is there to be seen at all.
        for (const RingLook* pLook : {&f, &b, &now, &next})
            EXPECT_GT(pLook->lit, 0.4);

        // The patterns, measured: solid rings have no gaps; the blocked ring is broken into short
        // dashes and crossed, the next level's into longer ones.
        EXPECT_EQ(f.gaps, 0);
        EXPECT_FALSE(f.centreLit);
        EXPECT_GE(b.gaps, 12);
        EXPECT_TRUE(b.centreLit) << "the cross on a blocked cell";
        EXPECT_EQ(now.gaps, 0);
        EXPECT_GE(next.gaps, 8);

        const double placingDelta = DeltaE2000(f.colour, b.colour);
        const double rangeDelta = DeltaE2000(now.colour, next.colour);
        const bool placingApart = placingDelta >= 20.0 || (f.gaps == 0) != (b.gaps == 0);
        const bool rangeApart = rangeDelta >= 20.0 || (now.gaps == 0) != (next.gaps == 0);
        EXPECT_TRUE(placingApart) << "free against blocked: dE2000 " << placingDelta;
        EXPECT_TRUE(rangeApart) << "now against next: dE2000 " << rangeDelta;

        if (std::find(c.byColour.begin(), c.byColour.end(), &d) != c.byColour.end())
        {
            EXPECT_GE(placingDelta, 20.0) << "free against blocked by colour alone";
            EXPECT_GE(rangeDelta, 20.0) << "now against next by colour alone";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Palettes, ColourVisionTest,
    testing::Values(PaletteCase{ColourVision::Default, "Default", {&Deficiencies[0], &Deficiencies[3]}},
                    PaletteCase{ColourVision::RedGreen, "RedGreen", {&Deficiencies[0], &Deficiencies[1], &Deficiencies[2]}},
                    PaletteCase{ColourVision::BlueYellow, "BlueYellow", {&Deficiencies[0], &Deficiencies[3]}},
                    PaletteCase{ColourVision::HighContrast,
                                "HighContrast",
                                {&Deficiencies[0], &Deficiencies[1], &Deficiencies[2], &Deficiencies[3]}}),
    [](const testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

// [SECTION] Contrast: every signal against the ground, and the minimap's marks.

namespace
{
    // WCAG's contrast ratio of two sRGB colours as a deficiency sees them.
    double ContrastRatio(const Deficiency& d, const Rgb& a, const Rgb& b)
    {
        auto luminance = [&](const Rgb& c) {
            const Rgb linear = Simulate(d, Rgb{ToLinear(std::clamp(c.r, 0.0, 1.0)), ToLinear(std::clamp(c.g, 0.0, 1.0)),
                                               ToLinear(std::clamp(c.b, 0.0, 1.0))});
            return 0.2126 * linear.r + 0.7152 * linear.g + 0.0722 * linear.b;
        };
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    Rgb RgbOf(const glm::vec4& c) { return Rgb{c.r, c.g, c.b}; }
    Rgb RgbOf(ImU32 c)
    {
        const ImVec4 v = ImGui::ColorConvertU32ToFloat4(c);
        return Rgb{v.x, v.y, v.z};
    }
}

// Each signal of every palette stands out from the dark ground by at least 3:1 under every
// deficiency (a colour brighter than white, the core-hit shock, counts as white).
TEST_P(ColourVisionTest, EverySignalStandsOutFromTheGround)
{
    const SignalPalette& p = PaletteFor(GetParam().vision);
    const struct
    {
        const char* name;
        glm::vec4 colour;
    } signals[] = {{"placing", p.placing}, {"blocked", p.blocked},   {"current", p.current},
                   {"next level", p.nextLevel}, {"core hit", p.coreHit}, {"boss bar", p.bossFill},
                   {"blocked preview", p.previewBlocked}};
    for (const Deficiency& d : Deficiencies)
        for (const auto& signal : signals)
            EXPECT_GE(ContrastRatio(d, RgbOf(signal.colour), Ground), 3.0) << signal.name << ", " << d.name;
}

// The minimap follows the palette: each mark is drawn in the palette's colour and in its shape;
// marks of one shape differ by at least 3:1 in contrast, and each stands out from the map's
// background by as much, under every deficiency.
TEST_P(ColourVisionTest, TheMinimapsMarksStayApartUnderEveryDeficiency)
{
    const ColourVision vision = GetParam().vision;
    UserProfile profile;
    profile.GetSettings().colourVision = vision;
    profile.GetSettings().showHints = false;
    Zorva::Test::GameUiDriver game(16 | 2);
    game.Layer().SetUserProfile(&profile);
    game.World().coins = 1000.0f;
    ASSERT_TRUE(game.Match().BuyTower(TowerKind::Archer, {5, 5}));
    ASSERT_TRUE(game.Match().BuyTower(TowerKind::Canon, {-6, 2}));
    Handle<Ship> ship = game.World().ships.Add(game.Match().App().GetPhysicsEngine());
    ship->Init(glm::vec3(700.0f, 100.0f, -700.0f), 1, ShipKind::Normal, 1, game.World().random);
    game.Frame();
    game.Frame();

    enum class Shape
    {
        Square,
        Triangle,
        Frame,
        Dot
    };
    const MinimapColours& colours = MinimapColoursFor(vision);
    const MinimapFrame frame = MinimapFrame::For(game.IO().DisplaySize.x, game.IO().DisplaySize.y);
    auto at = [&](glm::vec3 world) {
        const glm::vec2 p = frame.ToScreen(world);
        return ImVec2(p.x, p.y);
    };
    ASSERT_GT(game.World().asteroids.Count(), 0);
    const glm::vec3 asteroid = game.World().asteroids.Get(0)->transform.position;
    const struct
    {
        const char* name;
        ImU32 colour;
        ImVec2 near;
        Shape shape;
    } marks[] = {
        {"Archer", colours.archer, at({500.0f, 0.0f, 500.0f}), Shape::Square},
        {"Canon", colours.canon, at({-600.0f, 0.0f, 200.0f}), Shape::Triangle},
        {"ship", colours.ship, at(ship->transform.position), Shape::Dot},
        {"asteroid", colours.asteroid, at(asteroid), Shape::Dot},
        {"core", colours.core, at(glm::vec3(0.0f)), Shape::Square},
        {"portal", colours.portal, at({1500.0f, 0.0f, 0.0f}), Shape::Frame},
    };
    const ImGuiWindow* pMinimap = ImGui::FindWindowByName("Minimap");
    ASSERT_NE(pMinimap, nullptr);
    for (const auto& mark : marks)
    {
        int vertices = 0;
        for (const ImDrawVert& v : pMinimap->DrawList->VtxBuffer)
            vertices += v.col == mark.colour && std::fabs(v.pos.x - mark.near.x) < 10.0f &&
                                std::fabs(v.pos.y - mark.near.y) < 10.0f
                            ? 1
                            : 0;
        const int expected = mark.shape == Shape::Square ? 4 : mark.shape == Shape::Triangle ? 3 : 16;
        if (mark.shape == Shape::Dot)
            EXPECT_GE(vertices, 8) << mark.name << " in the palette's colour, a dot";
        else
            EXPECT_EQ(vertices, expected) << mark.name << " in the palette's colour and its shape";
    }

    // The map's background: its window colour over the dark ground.
    const ImVec4 window = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
    const double alpha = window.w * MinimapBackgroundAlpha;
    const Rgb background{window.x * alpha + Ground.r * (1.0 - alpha), window.y * alpha + Ground.g * (1.0 - alpha),
                         window.z * alpha + Ground.b * (1.0 - alpha)};
    const struct
    {
        const char* name;
        ImU32 colour;
        Shape shape;
    } drawn[] = {{"Archer", colours.archer, Shape::Square}, {"Canon", colours.canon, Shape::Triangle},
                 {"ship", colours.ship, Shape::Dot},        {"asteroid", colours.asteroid, Shape::Dot},
                 {"core", colours.core, Shape::Square},     {"portal", colours.portal, Shape::Frame},
                 {"camera", colours.camera, Shape::Frame}};
    for (const Deficiency& d : Deficiencies)
    {
        SCOPED_TRACE(d.name);
        for (size_t i = 0; i < std::size(drawn); ++i)
        {
            EXPECT_GE(ContrastRatio(d, RgbOf(drawn[i].colour), background), 3.0) << drawn[i].name;
            for (size_t j = i + 1; j < std::size(drawn); ++j)
            {
                if (drawn[i].shape == drawn[j].shape)
                {
                    EXPECT_GE(ContrastRatio(d, RgbOf(drawn[i].colour), RgbOf(drawn[j].colour)), 3.0)
                        << drawn[i].name << " against " << drawn[j].name;
                }
            }
        }
    }
}
