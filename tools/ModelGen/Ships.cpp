// The three enemy ships. On screen a ship is only about 20 pixels long, so each one is told apart by its
// outline from above and by one strong colour: yellow dart, red twin-hull, olive freighter with cargo boxes.
// Every ship shows a glowing engine at its tail (-Z), so its heading reads even when it is tiny.

#include "Models.h"

#include <glm/vec2.hpp>

namespace Zorva::ModelGen
{
    namespace
    {
        constexpr float Pi = 3.14159265358979f;
        // Octagons with a flat top and bottom.
        constexpr float FlatTop8 = Pi / 8.0f;

        // An engine nozzle along -Z, all of it in the glow colour: lit from above it shows where the tail is.
        Part Nozzle(const std::string& name, float x, float y, float zFront, float zBack, float radius, uint32_t glow)
        {
            return Loft(name,
                        {EllipseZ(8, zFront, radius * 0.9f, radius * 0.9f, x, y, FlatTop8),
                         EllipseZ(8, zBack, radius, radius, x, y, FlatTop8)},
                        glow);
        }

        // A canopy bubble lying along Z on top of a hull.
        Part Canopy(float x, float y, float zFront, float zBack, float halfWidth, float height, uint32_t material)
        {
            const float length = zFront - zBack;
            return Loft("Canopy",
                        {{glm::vec3(x, y, zFront)},
                         EllipseZ(6, zFront - 0.3f * length, halfWidth * 0.8f, height * 0.8f, x, y),
                         EllipseZ(6, zBack + 0.4f * length, halfWidth, height, x, y),
                         {glm::vec3(x, y, zBack)}},
                        material);
        }
    }

    Model BuildSpeederA()
    {
        Model model("craft_speederA", "scout ship, a slim yellow dart with swept wings");
        const uint32_t hull = model.AddMaterial("Hull", {1.0f, 0.80f, 0.12f});
        const uint32_t wing = model.AddMaterial("Wing", {0.96f, 0.46f, 0.08f});
        const uint32_t trim = model.AddMaterial("Trim", {0.24f, 0.24f, 0.28f});
        const uint32_t canopy = model.AddMaterial("Canopy", {0.25f, 0.85f, 1.0f});
        const uint32_t engine = model.AddMaterial("Engine", {0.60f, 0.95f, 1.0f});

        model.AddPart(Loft("Fuselage",
                           {{glm::vec3(0.0f, 0.0f, 1.08f)},
                            EllipseZ(8, 0.72f, 0.07f, 0.06f, 0.0f, 0.0f, FlatTop8),
                            EllipseZ(8, 0.30f, 0.13f, 0.11f, 0.0f, 0.0f, FlatTop8),
                            EllipseZ(8, -0.25f, 0.16f, 0.13f, 0.0f, 0.0f, FlatTop8),
                            EllipseZ(8, -0.75f, 0.15f, 0.12f, 0.0f, 0.0f, FlatTop8),
                            EllipseZ(8, -0.92f, 0.12f, 0.10f, 0.0f, 0.0f, FlatTop8)},
                           [&](int band, int) { return band == 0 ? trim : hull; }, hull));
        model.AddPart(Canopy(0.0f, 0.09f, 0.62f, -0.18f, 0.065f, 0.075f, canopy));

        // Swept delta wings, slightly below the centre line.
        const Ring wingOutline = OutlineXZ({{0.08f, 0.28f}, {0.62f, -0.60f}, {0.62f, -0.80f}, {0.08f, -0.80f}}, -0.04f);
        model.AddMirroredPair(Slab("Wing", wingOutline, {0.0f, 0.04f, 0.0f}, wing));
        // Wing-tip rails give the dart a clear outline from above.
        model.AddMirroredPair(Loft("WingTip",
                                   {{glm::vec3(0.62f, -0.02f, -0.30f)},
                                    EllipseZ(6, -0.50f, 0.03f, 0.03f, 0.62f, -0.02f),
                                    EllipseZ(6, -0.86f, 0.03f, 0.03f, 0.62f, -0.02f)},
                                   trim));

        // Twin tail fins.
        const Ring finOutline = OutlineZY({{-0.48f, 0.06f}, {-0.86f, 0.34f}, {-0.98f, 0.34f}, {-0.92f, 0.06f}}, 0.085f);
        model.AddMirroredPair(Slab("Fin", finOutline, {0.03f, 0.0f, 0.0f}, wing));

        model.AddPart(Nozzle("Engine", 0.0f, 0.0f, -0.88f, -1.0f, 0.10f, engine));
        return model;
    }

    Model BuildSpeederB()
    {
        Model model("craft_speederB", "standard ship, a red twin-hull with a white cockpit pod");
        const uint32_t hull = model.AddMaterial("Hull", {0.88f, 0.14f, 0.16f});
        const uint32_t deck = model.AddMaterial("Deck", {0.90f, 0.90f, 0.93f});
        const uint32_t canopy = model.AddMaterial("Canopy", {0.25f, 0.85f, 1.0f});
        const uint32_t engine = model.AddMaterial("Engine", {1.0f, 0.65f, 0.15f});

        const float podX = 0.40f;
        model.AddMirroredPair(Loft("Pod",
                                   {{glm::vec3(podX, 0.0f, 1.0f)},
                                    EllipseZ(8, 0.70f, 0.10f, 0.10f, podX, 0.0f, FlatTop8),
                                    EllipseZ(8, 0.30f, 0.15f, 0.14f, podX, 0.0f, FlatTop8),
                                    EllipseZ(8, -0.60f, 0.15f, 0.14f, podX, 0.0f, FlatTop8),
                                    EllipseZ(8, -0.84f, 0.12f, 0.11f, podX, 0.0f, FlatTop8)},
                                   [&](int band, int) { return band == 0 ? deck : hull; }, hull));
        model.AddMirroredPair(Nozzle("Engine", podX, 0.0f, -0.80f, -0.97f, 0.11f, engine));

        // Cockpit pod between the hulls, joined to them by a flat wing.
        model.AddPart(Loft("Cockpit",
                           {{glm::vec3(0.0f, 0.02f, 0.78f)},
                            EllipseZ(8, 0.50f, 0.10f, 0.09f, 0.0f, 0.02f, FlatTop8),
                            EllipseZ(8, 0.10f, 0.14f, 0.12f, 0.0f, 0.02f, FlatTop8),
                            EllipseZ(8, -0.45f, 0.12f, 0.10f, 0.0f, 0.02f, FlatTop8)},
                           deck));
        model.AddPart(Canopy(0.0f, 0.10f, 0.50f, -0.20f, 0.07f, 0.07f, canopy));
        model.AddPart(Slab("Wing", OutlineXZ({{-podX, 0.15f}, {podX, 0.15f}, {podX, -0.42f}, {-podX, -0.42f}}, -0.04f),
                           {0.0f, 0.05f, 0.0f}, deck));

        // Outer wings and fins on the hulls.
        model.AddMirroredPair(Slab("OuterWing",
                                   OutlineXZ({{podX, -0.28f}, {0.74f, -0.60f}, {0.74f, -0.80f}, {podX, -0.74f}}, -0.03f),
                                   {0.0f, 0.04f, 0.0f}, hull));
        model.AddMirroredPair(Slab("Fin",
                                   OutlineZY({{-0.42f, 0.10f}, {-0.74f, 0.32f}, {-0.86f, 0.32f}, {-0.80f, 0.10f}},
                                             podX - 0.015f),
                                   {0.03f, 0.0f, 0.0f}, deck));
        return model;
    }

    Model BuildCargoA()
    {
        Model model("craft_cargoA", "heavy freighter, an olive hull carrying orange and teal containers");
        const uint32_t hull = model.AddMaterial("Hull", {0.50f, 0.55f, 0.40f});
        const uint32_t plating = model.AddMaterial("Plating", {0.32f, 0.35f, 0.30f});
        const uint32_t crateA = model.AddMaterial("ContainerOrange", {0.95f, 0.50f, 0.12f});
        const uint32_t crateB = model.AddMaterial("ContainerTeal", {0.15f, 0.62f, 0.60f});
        const uint32_t window = model.AddMaterial("Window", {0.25f, 0.85f, 1.0f});
        const uint32_t engine = model.AddMaterial("Engine", {1.0f, 0.45f, 0.20f});

        model.AddPart(Loft("Hull",
                           {RectZ(-0.85f, 0.36f, 0.20f, 0.0f, 0.0f, 0.08f), RectZ(0.55f, 0.36f, 0.20f, 0.0f, 0.0f, 0.08f),
                            RectZ(0.85f, 0.26f, 0.14f, 0.0f, -0.03f, 0.06f), RectZ(0.98f, 0.16f, 0.08f, 0.0f, -0.04f, 0.04f)},
                           [&](int band, int) { return band == 0 ? hull : plating; }, plating));

        // Bridge on top of the bow, windows all round its sloped front.
        model.AddPart(Loft("Bridge",
                           {RectZ(0.28f, 0.20f, 0.11f, 0.0f, 0.29f, 0.03f), RectZ(0.62f, 0.20f, 0.11f, 0.0f, 0.29f, 0.03f),
                            RectZ(0.74f, 0.15f, 0.06f, 0.0f, 0.26f, 0.02f)},
                           [&](int band, int) { return band == 0 ? plating : window; }, plating));

        // Containers: a row along each flank and two on the deck, colours alternating.
        const float rowZ[3] = {-0.60f, -0.20f, 0.20f};
        for (int i = 0; i < 3; ++i)
        {
            const uint32_t colour = i % 2 == 0 ? crateA : crateB;
            model.AddMirroredPair(Slab("Container", RectY(-0.15f, 0.14f, 0.17f, 0.44f, rowZ[i]), {0.0f, 0.30f, 0.0f},
                                       colour));
        }
        for (int i = 0; i < 2; ++i)
        {
            const uint32_t colour = i % 2 == 0 ? crateB : crateA;
            model.AddMirroredPair(Slab("DeckContainer", RectY(0.19f, 0.13f, 0.17f, 0.15f, rowZ[i]), {0.0f, 0.24f, 0.0f},
                                       colour));
        }

        model.AddMirroredPair(Nozzle("Engine", 0.20f, 0.0f, -0.80f, -1.0f, 0.15f, engine));
        return model;
    }
}
