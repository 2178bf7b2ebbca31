// The picture around the match: stars, the build grid, glows under the portals and the core,
// range rings, effects and the next-wave line. Looks only: nothing here changes the match or
// draws from its random generator.

#include "GameLayer.h"

#include "MenuWindow.h"
#include "RangeRing.h"
#include "SceneShapes.h"
#include "SceneView.h"
#include "WavePreview.h"

#include "Zorvigil/Resources.h"

#include "Engine/Application.h"

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        const glm::vec3 PortalGlowColour(0.85f, 0.3f, 1.05f);
        const glm::vec3 CoreGlowColour(0.3f, 0.85f, 1.1f);
        constexpr float PortalGlowRadius = 150.0f;
        constexpr float CoreGlowRadius = 62.0f;
        // Under the boss bar when it is shown (it sits at the top, 200 wide).
        constexpr float WaveLineBelowBossBar = 52.0f;
    }

    void GameLayer::DrawSceneMarks(float dt)
    {
        m_visuals.time += dt;
        const SceneCanvas canvas = SceneCanvas::For(m_pApplication->GetGraphicsEngine(), m_world.camera);
        DrawStarsAndGlows(canvas);
        const ImGuiIO& io = ImGui::GetIO();
        const glm::vec2 display(io.DisplaySize.x, io.DisplaySize.y);
        ImDrawList* pOverlay = ImGui::GetBackgroundDrawList();
        if (m_shop.IsPlacing())
            SceneBackdrop::DrawGrid(pOverlay, m_world.camera, display, m_hoveredCell);
        DrawRangeRings(pOverlay, m_world.camera, display,
                       RangeRingsFor(m_shop.GetPlacingKind(), m_hoveredCell, m_shop.IsPlacementBlocked(),
                                     m_shop.HasSelection(), m_shop.GetSelectedTower()),
                       m_visuals.time);

        m_visuals.effects.Spawn(m_world.events);
        m_world.events.Clear();
        m_visuals.effects.Update(dt);
        m_visuals.effects.Draw(canvas);

        DrawWaveLine();
    }

    void GameLayer::RenderFrozen()
    {
        GraphicsEngine* pGraphics = m_pApplication->GetGraphicsEngine();
        DrawFrozenWorld(pGraphics, *m_pResources, m_world);
        const SceneCanvas canvas = SceneCanvas::For(pGraphics, m_world.camera);
        DrawStarsAndGlows(canvas);
        m_visuals.effects.Draw(canvas);
    }

    void GameLayer::DrawStarsAndGlows(const SceneCanvas& canvas)
    {
        m_visuals.backdrop.DrawStars(canvas, m_world.camera, m_visuals.time);
        for (Handle<Portal> portal : m_world.portals)
            SceneBackdrop::DrawGlow(canvas, portal->transform.position, PortalGlowRadius, PortalGlowColour,
                                    m_visuals.time);
        SceneBackdrop::DrawGlow(canvas, m_world.core.transform.position, CoreGlowRadius, CoreGlowColour,
                                m_visuals.time + 1.0f);
    }

    void GameLayer::DrawWaveLine()
    {
        char text[128];
        FormatWavePreview(PreviewNextWave(m_world, m_flow.GetWinCondition(), m_flow.IsBossSpawned()), text, sizeof text);
        if (text[0] == '\0')
            return;
        const ImGuiIO& io = ImGui::GetIO();
        const float y = m_flow.IsBossSpawned() ? WaveLineBelowBossBar : 0.0f;
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2.0f, y), 0, ImVec2(0.5f, 0.0f));
        // Information only: it never takes a click from the map under it.
        ImGui::Begin("Next wave", nullptr, MenuWindowFlags | ImGuiWindowFlags_NoInputs);
        ImGui::TextUnformatted(text);
        ImGui::End();
    }
}
