// ModelPreview: renders the game's models to a PNG contact sheet on the CPU, one row per model:
// three close views at 45 degrees (from the game camera's side, from behind, three-quarter), one from straight
// above, and one at the size the model has on a 768-pixel-high game window (enlarged with square pixels, or
// halved when it would not fit).
//
//   ModelPreview <out.png> [row ...]
//
// A row is a model name from data/Models (craft_speederA, ...) or "tower1" / "tower2" for a base with the
// Archer / Canon gun mounted as the game mounts it. Without rows, all nine models and both towers are drawn.
// Models are read by the game loader's own OBJ reader, so what shows here is what the game draws.

#include "Raster.h"

#include "Engine/ObjReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

namespace
{
    using Zorva::Preview::Image;
    using Zorva::Preview::Mesh;
    using Zorva::Preview::MeshVertex;

    const glm::vec3 ClearColor(0.05f, 0.05f, 0.1f);
    constexpr int Cell = 256;
    constexpr int Supersample = 3;
    constexpr float GameFieldOfView = 45.0f;
    constexpr float GameWindowHeight = 768.0f;
    // From the game camera (0, 900, 450), pitched 60 degrees down, to the ground point it looks at.
    constexpr float GameCameraDistance = 1039.0f;

    bool LoadModel(const std::string& path, Mesh& mesh)
    {
        Zorva::ObjMesh obj;
        if (!Zorva::ReadObj(path, &obj))
            return false;
        for (const Zorva::Vertex& v : obj.vertices)
            mesh.vertices.push_back({v.position, v.normal, v.color});
        mesh.indices = obj.indices;
        return true;
    }

    struct Placed
    {
        const Mesh* mesh;
        glm::vec3 offset;
    };

    struct Row
    {
        std::string label;
        std::vector<Placed> parts;
        float gameScale;
    };

    void Bounds(const Row& row, glm::vec3& lo, glm::vec3& hi)
    {
        lo = glm::vec3(1e9f);
        hi = glm::vec3(-1e9f);
        for (const Placed& p : row.parts)
        {
            for (const MeshVertex& v : p.mesh->vertices)
            {
                lo = glm::min(lo, v.position + p.offset);
                hi = glm::max(hi, v.position + p.offset);
            }
        }
    }

    // Camera orbiting `centre`: yaw 0 looks from +Z towards -Z like the game camera; pitch is the angle above
    // the horizon.
    Image RenderView(const Row& row, const glm::vec3& centre, float distance, float yawDeg, float pitchDeg,
                     float fovDeg, int size)
    {
        const float yaw = glm::radians(yawDeg);
        const float pitch = glm::radians(pitchDeg);
        const glm::vec3 eye = centre + distance * glm::vec3(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                                                            std::cos(yaw) * std::cos(pitch));
        const glm::vec3 up = pitchDeg > 89.0f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::mat4 view = glm::lookAtRH(eye, centre, up);
        const glm::mat4 projection = glm::perspectiveRH_NO(glm::radians(fovDeg), 1.0f, 0.01f, 1000.0f);
        Image image(size * Supersample, size * Supersample, ClearColor);
        for (const Placed& p : row.parts)
        {
            image.DrawMesh(*p.mesh, glm::translate(glm::mat4(1.0f), p.offset), projection * view);
        }
        return image.Downsampled(Supersample);
    }

    void DrawRow(const Row& row, Image& sheet, int y)
    {
        glm::vec3 lo, hi;
        Bounds(row, lo, hi);
        const glm::vec3 centre = (lo + hi) * 0.5f;
        const float radius = glm::length(hi - lo) * 0.5f;
        const float fov = 30.0f;
        const float distance = radius / std::sin(glm::radians(fov * 0.5f)) * 1.05f;

        const float views[4][2] = {{0.0f, 45.0f}, {180.0f, 45.0f}, {-40.0f, 25.0f}, {0.0f, 90.0f}};
        for (int i = 0; i < 4; ++i)
        {
            RenderView(row, centre, distance, views[i][0], views[i][1], fov, Cell).Blit(sheet, i * Cell, y);
        }

        // The game's own view: pitch 60 degrees, the game's pixel density, drawn small and then enlarged.
        const float extentPixels = glm::length(hi - lo) * row.gameScale * GameWindowHeight /
                                   (2.0f * std::tan(glm::radians(GameFieldOfView * 0.5f)) * GameCameraDistance);
        int small = 16;
        while (small < 2 * Cell && static_cast<float>(small) < extentPixels * 1.3f)
        {
            small *= 2;
        }
        const float smallFov = 2.0f * glm::degrees(std::atan(std::tan(glm::radians(GameFieldOfView * 0.5f)) *
                                                             static_cast<float>(small) / GameWindowHeight));
        Image game = RenderView(row, centre, GameCameraDistance / row.gameScale, 0.0f, 60.0f, smallFov, small);
        char note[64];
        if (small > Cell)
        {
            // Larger than a cell in the game (the gate): shown at half size.
            game.Downsampled(small / Cell).Blit(sheet, 4 * Cell, y);
            std::snprintf(note, sizeof(note), "in game, 1/%d", small / Cell);
        }
        else
        {
            game.BlitScaled(0, 0, small, small, sheet, 4 * Cell, y, Cell / small);
            std::snprintf(note, sizeof(note), "in game, x%d", Cell / small);
        }

        sheet.Text(6, y + 6, row.label, glm::vec3(1.0f), 2);
        sheet.Text(4 * Cell + 6, y + 6, note, glm::vec3(0.7f), 2);
        sheet.FillRect(0, y + Cell - 1, 5 * Cell, 1, glm::vec3(0.3f));
    }
}

int main(int argc, char** argv)
{
    // --icon <size> <out.png> <model>: one square view of one model, for the desktop icon.
    const bool icon = argc >= 2 && std::string(argv[1]) == "--icon";
    if (argc < 2 || (icon && (argc != 5 || std::atoi(argv[2]) < 16 || std::atoi(argv[2]) > 1024)))
    {
        std::fprintf(stderr, "usage: ModelPreview <out.png> [model|tower1|tower2 ...]\n"
                             "       ModelPreview --icon <size 16-1024> <out.png> <model|tower1|tower2>\n");
        return 1;
    }
    const std::string folder = ZORVA_MODELS_DIR;
    const std::string outPath = icon ? argv[3] : argv[1];
    std::vector<std::string> rows(argv + (icon ? 4 : 2), argv + argc);
    if (rows.empty())
    {
        rows = {"craft_speederA", "craft_speederB", "craft_cargoA", "turret_base", "turret_gun1", "turret_gun2",
                "tower1", "tower2", "gate_complex", "hangar_roundB", "meteor_detailed"};
    }
    const std::map<std::string, float> gameScales = {
        {"craft_speederA", 10.0f}, {"craft_speederB", 10.0f}, {"craft_cargoA", 10.0f}, {"turret_base", 30.0f},
        {"turret_gun1", 30.0f},    {"turret_gun2", 30.0f},    {"gate_complex", 200.0f}, {"hangar_roundB", 50.0f},
        {"meteor_detailed", 75.0f}};

    std::map<std::string, Mesh> meshes;
    auto mesh = [&](const std::string& name) -> const Mesh* {
        auto it = meshes.find(name);
        if (it == meshes.end())
        {
            Mesh loaded;
            if (!LoadModel(folder + "/" + name + ".obj", loaded))
            {
                return nullptr;
            }
            it = meshes.emplace(name, std::move(loaded)).first;
        }
        return &it->second;
    };

    Image sheet(5 * Cell, static_cast<int>(rows.size()) * Cell, ClearColor);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        Row row;
        row.label = rows[i];
        row.gameScale = 30.0f;
        if (rows[i] == "tower1" || rows[i] == "tower2")
        {
            // The game draws the base 2 units below the gun's pivot.
            const Mesh* base = mesh("turret_base");
            const Mesh* gun = mesh(rows[i] == "tower1" ? "turret_gun1" : "turret_gun2");
            if (!base || !gun)
            {
                return 1;
            }
            row.parts = {{base, glm::vec3(0.0f, -2.0f, 0.0f)}, {gun, glm::vec3(0.0f)}};
            row.label = rows[i] == "tower1" ? "Archer tower" : "Canon tower";
        }
        else
        {
            const Mesh* m = mesh(rows[i]);
            if (!m)
            {
                return 1;
            }
            row.parts = {{m, glm::vec3(0.0f)}};
            auto scale = gameScales.find(rows[i]);
            row.gameScale = scale != gameScales.end() ? scale->second : 10.0f;
        }
        if (icon)
        {
            const int size = std::atoi(argv[2]);
            glm::vec3 lo, hi;
            Bounds(row, lo, hi);
            const float fov = 30.0f;
            // Slightly closer than the contact sheet's framing: an icon should fill its square.
            const float distance = glm::length(hi - lo) * 0.5f / std::sin(glm::radians(fov * 0.5f)) * 0.9f;
            sheet = RenderView(row, (lo + hi) * 0.5f, distance, -40.0f, 25.0f, fov, size);
            break;
        }
        DrawRow(row, sheet, static_cast<int>(i) * Cell);
    }
    if (!sheet.WritePng(outPath))
    {
        std::fprintf(stderr, "ModelPreview: cannot write %s\n", outPath.c_str());
        return 1;
    }
    return 0;
}
