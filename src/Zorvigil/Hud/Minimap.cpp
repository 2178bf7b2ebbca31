#include "Minimap.h"

#include "HudLayout.h"

#include "Zorvigil/Entities/Camera.h"
#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Ui/MenuWindow.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

namespace Zorva
{
    void Minimap::Draw(GameWorld& world, const Camera& view, ColourVision vision) const
    {
        const MinimapColours& colours = MinimapColoursFor(vision);
        const ImGuiIO& io = ImGui::GetIO();
        const MinimapFrame frame = MinimapFrame::For(io.DisplaySize.x, io.DisplaySize.y);

        // The window takes the rounded, unpadded style when it begins. Nearly opaque: ships
        // flying behind a see-through map read as huge marks on it.
        ImGuiStyle& style = ImGui::GetStyle();
        const float alpha = style.Alpha;
        const float rounding = style.WindowRounding;
        const ImVec2 padding = style.WindowPadding;
        style.Alpha = MinimapBackgroundAlpha;
        style.WindowRounding = 10.0f;
        style.WindowPadding = ImVec2(0.0f, 0.0f);

        ImGui::SetNextWindowPos(ImVec2(frame.pos.x, frame.pos.y), 0, ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(frame.size, frame.size), 0);
        ImGui::Begin("Minimap", nullptr, MinimapWindowFlags);
        ImDrawList* pDrawList = ImGui::GetWindowDrawList();
        const ImVec2 canvasPos = ImGui::GetCursorScreenPos();
        const ImVec2 canvasSize = ImGui::GetContentRegionAvail();
        pDrawList->PushClipRect(canvasPos, ImVec2(canvasPos.x + canvasSize.x, canvasPos.y + canvasSize.y), true);

        style.Alpha = alpha;
        style.WindowRounding = rounding;
        style.WindowPadding = padding;

        auto at = [&frame](const glm::vec3& world) {
            const glm::vec2 p = frame.ToScreen(world);
            return ImVec2(p.x, p.y);
        };
        // A mark whose centre is on the map is drawn whole, pulled in from the window's edge
        // (one pixel more: the window's size is the frame's, rounded down).
        auto whole = [&frame](ImVec2 centre, float half) {
            const glm::vec2 p = frame.KeepInside(glm::vec2(centre.x, centre.y), half + 1.0f);
            return ImVec2(p.x, p.y);
        };
        auto square = [pDrawList, &whole](ImVec2 centre, float half, ImU32 colour) {
            centre = whole(centre, half);
            pDrawList->AddRectFilled(ImVec2(centre.x - half, centre.y - half), ImVec2(centre.x + half, centre.y + half),
                                     colour, 0.0f);
        };
        auto circle = [pDrawList, &whole](ImVec2 centre, float radius, ImU32 colour) {
            pDrawList->AddCircleFilled(whole(centre, radius + 0.5f), radius, colour, 10);
        };
        // Pointing up, as wide as a square of `half` is.
        auto triangle = [pDrawList, &whole](ImVec2 centre, float half, ImU32 colour) {
            centre = whole(centre, half);
            pDrawList->AddTriangleFilled(ImVec2(centre.x, centre.y - half), ImVec2(centre.x + half, centre.y + half),
                                         ImVec2(centre.x - half, centre.y + half), colour);
        };
        // A square's frame, two pixels wide: four bars.
        auto outline = [pDrawList, &whole](ImVec2 centre, float half, ImU32 colour) {
            centre = whole(centre, half);
            const float x0 = centre.x - half, x1 = centre.x + half, y0 = centre.y - half, y1 = centre.y + half;
            constexpr float Bar = 2.0f;
            pDrawList->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y0 + Bar), colour);
            pDrawList->AddRectFilled(ImVec2(x0, y1 - Bar), ImVec2(x1, y1), colour);
            pDrawList->AddRectFilled(ImVec2(x0, y0 + Bar), ImVec2(x0 + Bar, y1 - Bar), colour);
            pDrawList->AddRectFilled(ImVec2(x1 - Bar, y0 + Bar), ImVec2(x1, y1 - Bar), colour);
        };

        // The asteroids float over the cells: their large marks go first, so that a tower under
        // one still shows.
        for (Handle<Asteroid> asteroid : world.asteroids)
            circle(at(asteroid->transform.position), frame.mark, colours.asteroid);
        // Archer and Canon differ in shape as well as colour.
        for (Handle<Tower> tower : world.towers)
        {
            if (tower->kind == TowerKind::Canon)
                triangle(at(tower->transform.position), frame.mark / 1.5f, colours.canon);
            else
                square(at(tower->transform.position), frame.mark / 1.5f, colours.Tower(tower->kind));
        }
        for (Handle<Ship> ship : world.ships)
            circle(at(ship->transform.position), frame.mark / 2.5f, colours.ship);
        square(at(world.core.transform.position), frame.mark, colours.core);
        for (Handle<Portal> portal : world.portals)
            outline(at(portal->transform.position), frame.mark, colours.portal);

        // The camera's offset from where a match starts, so the frame sits on the core then.
        const glm::vec3& camera = view.transform.position;
        const ImVec2 cameraAt = at(glm::vec3(camera.x, camera.y - 900.0f, camera.z - 450.0f));
        const float h = 5.0f * frame.mark / view.zoom;
        const float w = io.DisplaySize.y > 0.0f ? h * io.DisplaySize.x / io.DisplaySize.y : h;
        pDrawList->AddRect(ImVec2(cameraAt.x - w, cameraAt.y - h), ImVec2(cameraAt.x + w, cameraAt.y + h),
                           colours.camera, 5.0f, 0, 1.0f);

        pDrawList->PopClipRect();
        ImGui::End();
    }
}
