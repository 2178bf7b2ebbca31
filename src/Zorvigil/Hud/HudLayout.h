#pragma once

// Sizes, colours and the minimap's geometry of the in-game windows (the heads-up display,
// upgrade menu and minimap files of the game layer), kept apart so tests can check what the
// windows show against the same figures.

#include "Zorvigil/Entities/TowerKinds.h"
#include "Zorvigil/Scene/ColourVision.h"

#include <imgui.h>

#include <cmath>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Zorva
{
    constexpr float BuyButtonWidth = 130.0f;
    constexpr float SpeedButtonWidth = 100.0f; // "Speed x10"; the window sits in the top right corner
    constexpr float CancelButtonWidth = 279.0f;
    constexpr float UpgradeButtonWidth = 271.0f;
    constexpr float UpgradeBarWidth = 200.0f;

    // 13 letters and 22 spaces: the close button then ends where the bars end.
    constexpr const char* UpgradeMenuHeading = "Upgrade menu:                      ";

    // Damage, range and fire rate: the row labels pad to one width so the bars line up, and
    // each bar is full at `scale`.
    struct StatRow
    {
        const char* label;
        float scale;
    };
    constexpr int StatRowCount = 3;
    constexpr StatRow StatRows[StatRowCount] = {{"Damage:  ", 100.0f}, {"Range:   ", 1000.0f}, {"Firerate:", 10.0f}};

    // Level-1 figures shown while a tower is being placed.
    using PlacingInfo = TowerLevel;
    // The kind's figures; the archer's for any kind not in the table.
    constexpr const TowerLevel& PlacingInfoFor(int kind) { return TowerKindOrArcher(kind).levels[0]; }

    // Behind the figures drawn over the bars.
    constexpr ImU32 OverlayShadowColour = 0xE0000000;

    // Green over the part of a bar that an upgrade adds.
    constexpr ImU32 GainColour = 0x8F00F000;

    // No title bar, no resize, no scrollbar, no collapse, no mouse, never in front, no navigation.
    constexpr ImGuiWindowFlags MinimapWindowFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                                    ImGuiWindowFlags_NoMouseInputs |
                                                    ImGuiWindowFlags_NoBringToFrontOnFocus |
                                                    ImGuiWindowFlags_NoNavInputs | ImGuiWindowFlags_NoNavFocus;
    static_assert(MinimapWindowFlags == 0xC222B);

    constexpr float MinimapBackgroundAlpha = 0.9f;

    // The minimap's marks follow the colour-vision palette. Their shapes: Archer a small filled
    // square, Canon a triangle, ships small dots, asteroids large dots, the core a large filled
    // square, portals large square outlines, the camera a rectangle outline. Marks of one shape
    // stand apart by brightness, at least 3:1 under every simulated deficiency, and every mark
    // from the map's background likewise (ColourVisionTest).
    struct MinimapColours
    {
        ImU32 archer;
        ImU32 canon;
        ImU32 ship;
        ImU32 asteroid;
        ImU32 core;
        ImU32 portal;
        ImU32 camera;

        // Towers of an unknown kind get a transparent mark.
        constexpr ImU32 Tower(int kind) const
        {
            return kind == TowerKind::Archer ? archer : kind == TowerKind::Canon ? canon : 0u;
        }
    };

    // In ColourVision order. Default: green and orange towers, pale red ships, brown asteroids;
    // red-green: blue and yellow towers, pale orange ships; blue-yellow: cyan and pink towers;
    // high contrast: pale cyan and yellow towers, yellow ships, magenta portals.
    constexpr MinimapColours MinimapPalettes[ColourVisionCount] = {
        {0xFF59FF59, 0xFF00A1FF, 0xFFA6B2FF, 0xFF4C6175, 0xFF756B6B, 0xFFFF4CBF, 0xFFFFFFFF},
        {0xFFFFD98C, 0xFF33D9FF, 0xFF73BFFF, 0xFF616970, 0xFF756B6B, 0xFFFF7399, 0xFFFFFFFF},
        {0xFFE6FF59, 0xFFB280FF, 0xFFB8B8FF, 0xFF616175, 0xFF756B6B, 0xFFCC40BF, 0xFFFFFFFF},
        {0xFFFFFF8C, 0xFF00E6FF, 0xFF00D9FF, 0xFF6B6B6B, 0xFF6B6B6B, 0xFFCC00E6, 0xFFFFFFFF},
    };

    constexpr const MinimapColours& MinimapColoursFor(ColourVision vision)
    {
        const int i = static_cast<int>(vision);
        return MinimapPalettes[i >= 0 && i < ColourVisionCount ? i : 0];
    }

    // The default palette's marks.
    constexpr ImU32 MinimapArcherColour = MinimapPalettes[0].archer;
    constexpr ImU32 MinimapCanonColour = MinimapPalettes[0].canon;
    constexpr ImU32 MinimapShipColour = MinimapPalettes[0].ship;
    constexpr ImU32 MinimapAsteroidColour = MinimapPalettes[0].asteroid;
    constexpr ImU32 MinimapCoreColour = MinimapPalettes[0].core;
    constexpr ImU32 MinimapPortalColour = MinimapPalettes[0].portal;
    constexpr ImU32 MinimapCameraColour = MinimapPalettes[0].camera;

    constexpr ImU32 MinimapTowerColour(int kind) { return MinimapPalettes[0].Tower(kind); }

    // The minimap is a square in the bottom-right corner, a third and a half of the display's
    // height, that always shows the same ground: 3779 world units across, the core in the middle.
    struct MinimapFrame
    {
        static constexpr float WorldAcross = 3779.0f;

        float size;     // side, pixels
        glm::vec2 pos;  // top-left corner
        glm::vec2 centre; // where the world origin is drawn
        float scale;    // world units per pixel
        float mark;     // base mark size, pixels

        static MinimapFrame For(float displayWidth, float displayHeight)
        {
            MinimapFrame f;
            f.size = displayHeight / 3.5f;
            f.pos = glm::vec2(displayWidth - f.size, displayHeight - f.size);
            f.centre = glm::vec2(f.pos.x + f.size / 2.0f, f.pos.y + f.size / 2.0f);
            f.scale = f.size > 0.0f ? WorldAcross / f.size : 1.0f;
            f.mark = f.size / 58.0f;
            return f;
        }

        // A point on the square moved just far enough from its edges for a mark of `half`
        // (half its side) to show whole; points off the square stay where they are.
        glm::vec2 KeepInside(glm::vec2 p, float half) const
        {
            const glm::vec2 lo = pos;
            const glm::vec2 hi = pos + glm::vec2(size);
            if (p.x < lo.x || p.y < lo.y || p.x > hi.x || p.y > hi.y || size < 2.0f * half)
                return p;
            return glm::vec2(std::fmin(std::fmax(p.x, lo.x + half), hi.x - half),
                             std::fmin(std::fmax(p.y, lo.y + half), hi.y - half));
        }

        // Seen from above: x to the right, z down; the height is dropped.
        glm::vec2 ToScreen(const glm::vec3& world) const
        {
            return glm::vec2(centre.x + world.x / scale, centre.y + world.z / scale);
        }
    };

    // A window's rectangle on the display, as it was last drawn; empty when it was not.
    struct HudBox
    {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};

        bool Empty() const { return !(max.x > min.x && max.y > min.y); }
        bool Overlaps(const HudBox& other, float gap = 0.0f) const
        {
            return !Empty() && !other.Empty() && min.x < other.max.x + gap && other.min.x < max.x + gap &&
                   min.y < other.max.y + gap && other.min.y < max.y + gap;
        }
        static HudBox Of(glm::vec2 pos, glm::vec2 size) { return HudBox{pos, pos + size}; }
    };

    // Space kept between windows that sit side by side.
    constexpr float HudGap = 6.0f;

    // Top-left corner for a window of `size` that belongs centred at `top`, covering none of the
    // `taken` windows: slid sideways between the windows left and right of the centre when it
    // would touch one, and moved down, past one window at a time, when there is no room between. A window across
    // the centre (the boss bar) always sends it below. `leftEdge`: the room starts there (a panel
    // along the display's left side), and its centre is the centre.
    inline glm::vec2 PlaceClearOf(float displayWidth, glm::vec2 size, float top, const HudBox* taken, int count,
                                  float leftEdge = 0.0f)
    {
        const float centre = (leftEdge + displayWidth) / 2.0f;
        float y = top;
        for (int pass = 0; pass <= count; ++pass)
        {
            float left = leftEdge > 0.0f ? leftEdge + HudGap : 0.0f;
            float right = displayWidth;
            float below = -1.0f; // the nearest bottom edge in this row: try just below it next
            bool across = false;
            for (int i = 0; i < count; ++i)
            {
                const HudBox& box = taken[i];
                if (box.Empty() || box.max.y + HudGap <= y || box.min.y >= y + size.y + HudGap)
                    continue; // not in this row
                below = below < 0.0f ? box.max.y + HudGap : std::fmin(below, box.max.y + HudGap);
                if (box.min.x < centre && box.max.x > centre)
                    across = true;
                else if (box.max.x <= centre)
                    left = std::fmax(left, box.max.x + HudGap);
                else
                    right = std::fmin(right, box.min.x - HudGap);
            }
            if (!across && right - left >= size.x)
                return glm::vec2(std::fmin(std::fmax(centre - size.x / 2.0f, left), right - size.x), y);
            if (!(below > y))
                break;
            y = below;
        }
        return glm::vec2(centre - size.x / 2.0f, y);
    }
}
