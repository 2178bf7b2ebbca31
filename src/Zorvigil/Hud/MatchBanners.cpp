/*
 * Draws the two windows along the top of a match: the line about the next wave and the boss's
 * health bar. NextWaveLine::Draw formats the wave preview and measures its wrapped size before the
 * window begins. That lets PlaceClearOf pick a spot clear of the boxes it is given, and the window
 * is drawn there with no inputs. BossBar::Draw looks for a boss ship and draws its bar centred
 * between `left` and the display's right edge. Each Draw clears its box first and records the
 * window's box just before End, so GetBox is empty whenever nothing was drawn.
 */
#include "MatchBanners.h"

#include "HudWidgets.h"
#include "WavePreview.h"

#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Scene/SignalPalette.h"

#include <algorithm>
#include <cstdio>

#include <imgui.h>

namespace Zorva
{
    using namespace HudWidgets;

    namespace
    {
        // Unscaled width of the bar; it also fixes where the window is centred and where the
        // percentage ends.
        constexpr float BossBarWidth = 200.0f;

        // Reads the current window, so it works only between Begin and End, which is why each
        // caller takes it before ImGui::End.
        HudBox CurrentWindowBox()
        {
            const ImVec2 pos = ImGui::GetWindowPos();
            const ImVec2 size = ImGui::GetWindowSize();
            return HudBox::Of(glm::vec2(pos.x, pos.y), glm::vec2(size.x, size.y));
        }

        HudBox DrawBossHealth(const Ship& boss, const SignalPalette& palette, float left)
        {
            const ImGuiIO& io = ImGui::GetIO();
            // The window's left edge is the midpoint of `left` and the display width, less half
            // the bar: with left 0, a 1280-wide display and scale 1, that is 640 - 100 = 540.
            BeginHudWindow("Boss health", ImVec2((left + io.DisplaySize.x) / 2.0f - Scaled(BossBarWidth) / 2.0f, 0.0f));
            // A max health of zero or less shows an empty bar instead of dividing by it; the clamp
            // keeps the fraction in [0, 1].
            const float fraction = boss.maxHealth > 0.0f ? std::clamp(boss.health / boss.maxHealth, 0.0f, 1.0f) : 0.0f;
            // The figure ends the heading line, over the bar's right end: on the bar it would
            // cover the last ticks.
            char figure[16];
            // Rounded to the nearest percent: 0.424 gives 42.9, shown as 42%; 0.996 gives 100.1,
            // shown as 100%.
            std::snprintf(figure, sizeof figure, "%d%%", static_cast<int>(fraction * 100.0f + 0.5f));
            ImGui::TextUnformatted("Boss health");
            // The offset counts from the window's left edge, so padding plus bar width minus the
            // text's width puts the figure's right end over the bar's right end.
            ImGui::SameLine(ImGui::GetStyle().WindowPadding.x + Scaled(BossBarWidth) - ImGui::CalcTextSize(figure).x);
            ImGui::TextUnformatted(figure);
            const glm::vec4& fill = palette.bossFill;
            ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ImVec4(fill.r, fill.g, fill.b, fill.a));
            // The empty overlay keeps ProgressBar from printing its own percentage on the bar.
            ImGui::ProgressBar(fraction, Scaled(BossBarWidth, 0.0f), "");
            ImGui::PopStyleColor();
            const BarBox bar{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()};
            ImDrawList* pDrawList = ImGui::GetWindowDrawList();
            for (int tick = 1; tick < 10; ++tick)
            {
                // On a bar from 540 to 740, tick 3 sits at 540 + 200 * 3 / 10 = 600; ticks 1 to 9
                // leave out the bar's two ends.
                const float x = bar.min.x + (bar.max.x - bar.min.x) * static_cast<float>(tick) / 10.0f;
                pDrawList->AddLine(ImVec2(x, bar.max.y - Scaled(5.0f)), ImVec2(x, bar.max.y), IM_COL32(0, 0, 0, 200), Scaled(1.0f));
            }
            const HudBox box = CurrentWindowBox();
            ImGui::End();
            return box;
        }
    }

    void NextWaveLine::Draw(Match& match, const HudBox* taken, int count, float left)
    {
        // Cleared first, so the early return below leaves an empty box.
        m_box = HudBox();
        GameWorld& world = match.GetWorld();
        char text[128];
        FormatWavePreview(PreviewNextWave(world, match.GetFlow().GetWinCondition(), match.GetFlow().IsBossSpawned()), text, sizeof text);
        if (text[0] == '\0')
            return;
        const ImGuiIO& io = ImGui::GetIO();
        const ImGuiStyle& style = ImGui::GetStyle();
        // The room right of `left`, less a gap and padding on each side, and never below 1.
        const float wrap = std::max(io.DisplaySize.x - left - 2.0f * HudGap - 2.0f * style.WindowPadding.x, 1.0f);
        const ImVec2 textSize = ImGui::CalcTextSize(text, nullptr, false, wrap);
        // The whole window's size, text plus padding, is known before Begin so it can be placed
        // clear of the taken boxes.
        const glm::vec2 size(textSize.x + 2.0f * style.WindowPadding.x, textSize.y + 2.0f * style.WindowPadding.y);
        const glm::vec2 at = PlaceClearOf(io.DisplaySize.x, size, 0.0f, taken, count, left);
        ImGui::SetNextWindowPos(ImVec2(at.x, at.y), 0, ImVec2(0.0f, 0.0f));
        // Information only: it never takes a click from the map under it.
        ImGui::Begin("Next wave", nullptr, MenuWindowFlags | ImGuiWindowFlags_NoInputs);
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        ImGui::TextUnformatted(text);
        ImGui::PopTextWrapPos();
        m_box = CurrentWindowBox();
        ImGui::End();
    }

    void BossBar::Draw(Match& match, const SignalPalette& palette, float left)
    {
        m_box = HudBox();
        // No bar outside the phase the match flow allows; only the first boss found in the ships
        // is drawn.
        if (!match.GetFlow().ShowsBossBar())
            return;
        for (Handle<Ship> ship : match.GetWorld().ships)
        {
            if (ship->isBoss)
            {
                m_box = DrawBossHealth(*ship, palette, left);
                return;
            }
        }
    }
}
