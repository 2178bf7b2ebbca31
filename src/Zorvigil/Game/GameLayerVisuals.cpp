// The marks over the scene the layer adds to the drawer's picture: the build grid, the range
// rings and the placement preview. Looks only: nothing here changes the match or draws from its
// random generator.

#include "GameLayer.h"

#include "Zorvigil/Ui/MenuWindow.h"
#include "Zorvigil/Scene/RangeRing.h"
#include "Zorvigil/Scene/SceneShapes.h"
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
        constexpr float PreviewScale = 30.0f;
        constexpr float PreviewGunHeight = 60.0f;
        const glm::vec4 PreviewFree(1.0f, 1.0f, 1.0f, 1.0f);
        // A tight white ring round a tower picked from the statistics, inside its range rings.
        constexpr float HighlightRadius = 70.0f;
        const glm::vec4 HighlightColour(1.0f, 1.0f, 1.0f, 1.0f);
    }

    SceneFrame GameLayer::Frame(float frameTime) const
    {
        SceneFrame frame;
        frame.pWorld = &m_world;
        frame.camera = m_camera;
        frame.fraction = m_stepFraction;
        frame.frameTime = frameTime;
        frame.tinted = m_shop.IsPlacing() && !m_viewing && m_placementBlocked;
        frame.tintCell = m_hoveredCell;
        frame.tint = GetPalette().previewBlocked;
        return frame;
    }

    void GameLayer::DrawSceneMarks()
    {
        const Camera& camera = m_drawer.GetCamera();
        const ImGuiIO& io = ImGui::GetIO();
        const glm::vec2 display(io.DisplaySize.x, io.DisplaySize.y);
        ImDrawList* pOverlay = ImGui::GetBackgroundDrawList();
        // A watched replay's cursor would be the viewer's pointer, not the player's.
        const int placingKind = m_viewing ? TowerKind::None : m_shop.GetPlacingKind();
        if (placingKind != TowerKind::None)
            SceneBackdrop::DrawGrid(pOverlay, camera, display, m_hoveredCell);
        DrawRangeRings(pOverlay, camera, display,
                       RangeRingsFor(placingKind, m_hoveredCell, m_placementBlocked,
                                     m_shop.HasSelection(), m_shop.GetSelectedTower(), GetPalette()),
                       m_drawer.GetVisuals().time);
        DrawSelectedTowerTarget(pOverlay, display);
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
                DrawTargetMarker(pOverlay, m_drawer.GetCamera(), display, pShip->transform.position,
                                 pShip->transform.scale.x, m_drawer.GetVisuals().time);
            return;
        }
    }

    const SignalPalette& GameLayer::GetPalette() const
    {
        return PaletteFor(m_pProfile ? m_pProfile->GetSettings().colourVision : ColourVision::Default);
    }

    void GameLayer::RenderFrozen()
    {
        // The drawer with no time passing: the picture of the last frame, exactly.
        const SceneFrame frame = Frame(0.0f);
        m_drawer.DrawWorld(frame);
        m_drawer.DrawAround(frame);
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
            DrawRangeRings(ImGui::GetBackgroundDrawList(), m_drawer.GetCamera(),
                           glm::vec2(io.DisplaySize.x, io.DisplaySize.y), rings, m_drawer.GetVisuals().time);
            return;
        }
    }

    // [SECTION] Placement preview

    void GameLayer::CheckPlacement() { m_placementBlocked = !IsCellBuildable(m_world, m_hoveredCell); }

    void GameLayer::DrawPlacementPreview()
    {
        const glm::vec3 pos = CellToWorld(m_hoveredCell);
        if (!m_placementBlocked)
        {
            SubmitPreview(pos, PreviewFree);
            return;
        }
        // A tower on the cell is tinted instead (the drawer did it); a block from the core or a
        // portal shows the preview in the blocked colour.
        for (Handle<Tower> tower : m_world.towers)
        {
            if (tower->gridCell == m_hoveredCell)
                return;
        }
        SubmitPreview(pos, GetPalette().previewBlocked);
    }

    void GameLayer::SubmitPreview(const glm::vec3& position, const glm::vec4& color)
    {
        GraphicsEngine* pGraphics = m_pApplication->GetGraphicsEngine();
        const Camera& camera = m_drawer.GetCamera();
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
