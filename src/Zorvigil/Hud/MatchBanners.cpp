#include "MatchBanners.h"

#include "HudWidgets.h"
#include "WavePreview.h"

#include "Zorvigil/Match/Match.h"
#include "Zorvigil/Menus/MenuWindow.h"

#include <imgui.h>

namespace Zorva
{
    using namespace HudWidgets;

    namespace
    {
        // Under the boss bar when it is shown (it sits at the top, 200 wide).
        constexpr float WaveLineBelowBossBar = 52.0f;

        void DrawBossHealth(const Ship& boss)
        {
            const ImGuiIO& io = ImGui::GetIO();
            BeginHudWindow("Boss health", ImVec2(io.DisplaySize.x / 2.0f - 100.0f, 0.0f));
            ImGui::TextUnformatted("Boss health");
            const float fraction = boss.maxHealth > 0.0f ? boss.health / boss.maxHealth : 0.0f;
            ImGui::ProgressBar(fraction, ImVec2(200.0f, 0.0f), nullptr);
            ImGui::End();
        }
    }

    void NextWaveLine::Draw(Match& match) const
    {
        GameWorld& world = match.GetWorld();
        char text[128];
        FormatWavePreview(PreviewNextWave(world, match.GetFlow().GetWinCondition(), match.GetFlow().IsBossSpawned()), text, sizeof text);
        if (text[0] == '\0')
            return;
        const ImGuiIO& io = ImGui::GetIO();
        const float y = match.GetFlow().IsBossSpawned() ? WaveLineBelowBossBar : 0.0f;
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2.0f, y), 0, ImVec2(0.5f, 0.0f));
        // Information only: it never takes a click from the map under it.
        ImGui::Begin("Next wave", nullptr, MenuWindowFlags | ImGuiWindowFlags_NoInputs);
        ImGui::TextUnformatted(text);
        ImGui::End();
    }

    void BossBar::Draw(Match& match) const
    {
        if (!match.GetFlow().ShowsBossBar())
            return;
        for (Handle<Ship> ship : match.GetWorld().ships)
        {
            if (ship->isBoss)
            {
                DrawBossHealth(*ship);
                return;
            }
        }
    }
}
