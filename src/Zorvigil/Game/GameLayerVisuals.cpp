// The picture around the match: stars, the build grid, glows under the portals and the core,
// range rings, effects and the next-wave line. Looks only: nothing here changes the match or
// draws from its random generator.

#include "GameLayer.h"

#include "Zorvigil/Menus/MenuWindow.h"
#include "Zorvigil/Scene/RangeRing.h"
#include "Zorvigil/Scene/SceneShapes.h"
#include "Zorvigil/Scene/SceneView.h"
#include "Zorvigil/Scene/TargetMarker.h"

#include "Zorvigil/Entities/MapGrid.h"
#include "Zorvigil/Entities/Resources.h"
#include "Zorvigil/User/UserProfile.h"

#include "Engine/Application.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <imgui.h>

namespace Zorva
{
    namespace
    {
        const glm::vec3 PortalGlowColour(0.85f, 0.3f, 1.05f);
        const glm::vec3 CoreGlowColour(0.3f, 0.85f, 1.1f);
        constexpr float PortalGlowRadius = 150.0f;
        constexpr float CoreGlowRadius = 62.0f;
        constexpr float PreviewScale = 30.0f;
        constexpr float PreviewGunHeight = 60.0f;
        const glm::vec4 PreviewFree(1.0f, 1.0f, 1.0f, 1.0f);
        // A tight white ring round a tower picked from the statistics, inside its range rings.
        constexpr float HighlightRadius = 70.0f;
        const glm::vec4 HighlightColour(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void GameLayer::DrawSceneMarks(float dt)
    {
        m_visuals.time += dt;
        const SceneCanvas canvas = SceneCanvas::For(m_pApplication->GetGraphicsEngine(), m_world.camera);
        DrawStarsAndGlows(canvas);
        const ImGuiIO& io = ImGui::GetIO();
        const glm::vec2 display(io.DisplaySize.x, io.DisplaySize.y);
        ImDrawList* pOverlay = ImGui::GetBackgroundDrawList();
        // A watched replay's cursor would be the viewer's pointer, not the player's.
        const int placingKind = m_viewing ? TowerKind::None : m_shop.GetPlacingKind();
        if (placingKind != TowerKind::None)
            SceneBackdrop::DrawGrid(pOverlay, m_world.camera, display, m_hoveredCell);
        DrawRangeRings(pOverlay, m_world.camera, display,
                       RangeRingsFor(placingKind, m_hoveredCell, m_placementBlocked,
                                     m_shop.HasSelection(), m_shop.GetSelectedTower(), GetPalette()),
                       m_visuals.time);
        DrawSelectedTowerTarget(pOverlay, display);

        m_visuals.effects.SetCoreHitColour(GetPalette().coreHit);
        m_visuals.effects.Spawn(m_world.events);
        m_world.events.Clear();
        m_visuals.effects.Update(dt);
        m_visuals.effects.Draw(canvas);

    }

    void GameLayer::DrawSelectedTowerTarget(ImDrawList* pOverlay, glm::vec2 display)
    {
        if (!m_shop.HasSelection())
            return;
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell != m_shop.GetSelectedTowerCell())
                continue;
            if (const Ship* pShip = m_match.CurrentTarget(*tower))
                DrawTargetMarker(pOverlay, m_world.camera, display, pShip->transform.position,
                                 pShip->transform.scale.x, m_visuals.time);
            return;
        }
    }

    const SignalPalette& GameLayer::GetPalette() const
    {
        return PaletteFor(m_pProfile ? m_pProfile->GetSettings().colourVision : ColourVision::Default);
    }

    void GameLayer::RenderFrozen()
    {
        GraphicsEngine* pGraphics = m_pApplication->GetGraphicsEngine();
        DrawFrozenWorld(pGraphics, *m_pResources, m_world);
        const SceneCanvas canvas = SceneCanvas::For(pGraphics, m_world.camera);
        DrawStarsAndGlows(canvas);
        m_visuals.effects.Draw(canvas);
    }

    void GameLayer::DrawTowerHighlight(GridCell cell)
    {
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell != cell)
                continue;
            RangeRings rings = RangeRingsFor(TowerKind::None, cell, false, true, *tower, GetPalette());
            if (rings.count < 3)
                rings.rings[rings.count++] =
                    RangeRing{RangeRing::Current, false, CellToWorld(cell), HighlightRadius, HighlightColour};
            const ImGuiIO& io = ImGui::GetIO();
            DrawRangeRings(ImGui::GetBackgroundDrawList(), m_world.camera, glm::vec2(io.DisplaySize.x, io.DisplaySize.y),
                           rings, m_visuals.time);
            return;
        }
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

    // [SECTION] Placement preview

    void GameLayer::DrawPlacementPreview()
    {
        m_placementBlocked = false;
        const glm::vec3 pos = CellToWorld(m_hoveredCell);
        if (IsCellBuildable(m_world, m_hoveredCell))
        {
            SubmitPreview(pos, PreviewFree);
            return;
        }

        m_placementBlocked = true;
        // A tower on the cell is tinted red for its next draw instead of showing a preview;
        // a block from the core or a portal shows the preview in red.
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell == m_hoveredCell)
            {
                tower->color = GetPalette().previewBlocked;
                return;
            }
        }
        SubmitPreview(pos, GetPalette().previewBlocked);
    }

    void GameLayer::SubmitPreview(const glm::vec3& position, const glm::vec4& color)
    {
        GraphicsEngine* pGraphics = m_pApplication->GetGraphicsEngine();
        const Camera& camera = m_world.camera;
        const glm::vec3 scale(PreviewScale);

        RenderCommand gun;
        gun.meshId = m_pResources->*TowerKindOrArcher(m_shop.GetPlacingKind()).gunModel;
        gun.model = glm::scale(glm::translate(glm::mat4(1.0f), position + glm::vec3(0.0f, PreviewGunHeight, 0.0f)), scale);
        gun.view = camera.view;
        gun.projection = camera.projection;
        gun.color = color;
        pGraphics->Submit(gun);

        RenderCommand base;
        base.meshId = m_pResources->turretBaseModel;
        base.model = glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
        base.view = camera.view;
        base.projection = camera.projection;
        base.color = color;
        pGraphics->Submit(base);
    }
}
