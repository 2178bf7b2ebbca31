// Tower base and the two guns. The game draws the base 2 model units below the gun's pivot, so the base is
// exactly 2 tall and the guns sit on its top plate at y = 0. The player's towers share a blue accent; the
// Archer is pale and slender, the Canon broad and orange, so the two read apart from far above.

#include "Models.h"

namespace Zorva::ModelGen
{
    namespace
    {
        // Builds the tower base and the two gun heads from lofted rings and slabs, each as its own
        // Model with its own materials. Column turns two heights and radii into an upright
        // two-ring loft. The chamfer and bottom side indices let each gun head colour single faces
        // of its RectZ loft. The base stacks upward from y = 0 and ends at exactly y = 2. Each
        // gun's turntable straddles y = 0, so it sits on that top plate once the game lowers the
        // base by 2.
        constexpr float Pi = 3.14159265358979f;
        constexpr float Flat8 = Pi / 8.0f;

        // Upright round section between two heights, as a loft of octagons (or `sides`-gons).
        Part Column(const std::string& name, int sides, float y0, float r0, float y1, float r1, uint32_t material,
                    float phase = Flat8)
        {
            // Both rings get the same side count and phase, so their vertices line up. The default
            // pi/8 phase gives octagons a flat face; the 12-sided turntables pass 0 instead.
            return Loft(name, {EllipseY(sides, y0, r0, r0, 0.0f, 0.0f, phase), EllipseY(sides, y1, r1, r1, 0.0f, 0.0f, phase)},
                        material);
        }

        // Side index of a chamfered rectangle ring (see RectZ): 1 and 3 are the upper chamfers.
        bool IsUpperChamfer(int side) { return side == 1 || side == 3; }
        // Side index of the bottom face in the same ring numbering; only the Canon head uses it,
        // to paint that one face dark.
        constexpr int BottomSide = 6;
    }

    Model BuildTurretBase()
    {
        Model model("turret_base", "tower base, a buttressed column standing on y = 0 with its top at y = 2");
        const uint32_t foot = model.AddMaterial("Foot", {0.38f, 0.40f, 0.45f});
        const uint32_t column = model.AddMaterial("Column", {0.74f, 0.76f, 0.80f});
        const uint32_t accent = model.AddMaterial("Accent", {0.22f, 0.50f, 0.95f});
        const uint32_t top = model.AddMaterial("Top", {0.26f, 0.28f, 0.32f});

        model.AddPart(Column("Foot", 8, 0.0f, 0.84f, 0.22f, 0.72f, foot));
        model.AddPart(Column("Plinth", 8, 0.22f, 0.60f, 0.40f, 0.54f, column));
        model.AddPart(Column("Column", 8, 0.40f, 0.40f, 1.75f, 0.30f, column));
        // The band stands proud of the tapering column. On a straight taper from 0.40 to 0.30, the
        // column's radius at y 1.12 is 0.40 - 0.10 × 0.72 / 1.35 ≈ 0.347, under the band's 0.37.
        model.AddPart(Column("Band", 8, 1.12f, 0.37f, 1.28f, 0.355f, accent));
        model.AddPart(Column("Collar", 8, 1.72f, 0.48f, 1.92f, 0.48f, accent));
        // The top plate ends at exactly y = 2, where the game places the gun's pivot above the
        // base's origin.
        model.AddPart(Column("TopPlate", 8, 1.92f, 0.43f, 2.0f, 0.40f, top));

        // Four buttresses between the foot and the column, on the diagonals.
        const Ring buttress = OutlineZY({{0.28f, 0.20f}, {0.76f, 0.20f}, {0.76f, 0.32f}, {0.33f, 1.05f}, {0.28f, 1.05f}}, -0.05f);
        const Part fin = Slab("Buttress", buttress, {0.10f, 0.0f, 0.0f}, foot);
        for (int i = 0; i < 4; ++i)
        {
            // The angles pi/4 + i·pi/2 give 45, 135, 225 and 315 degrees: one buttress on each
            // diagonal.
            model.AddPart(RotateY(fin, Pi / 4.0f + static_cast<float>(i) * Pi / 2.0f));
        }
        return model;
    }

    Model BuildTurretGun1()
    {
        Model model("turret_gun1", "Archer gun, a slim pale head with one long thin barrel along +Z");
        const uint32_t body = model.AddMaterial("Body", {0.86f, 0.89f, 0.95f});
        const uint32_t accent = model.AddMaterial("Accent", {0.22f, 0.50f, 0.95f});
        const uint32_t barrel = model.AddMaterial("Barrel", {0.30f, 0.32f, 0.36f});
        const uint32_t glow = model.AddMaterial("Glow", {0.30f, 0.90f, 1.0f});
        const uint32_t dark = model.AddMaterial("Dark", {0.26f, 0.27f, 0.30f});

        // The turntable spans y -0.04 to 0.08, straddling the base's top plate at y = 0. Its
        // radius of 0.38 stays inside the plate's 0.40.
        model.AddPart(Column("Turntable", 12, -0.04f, 0.38f, 0.08f, 0.38f, dark, 0.0f));
        model.AddPart(Loft("Head",
                           {RectZ(-0.42f, 0.24f, 0.16f, 0.0f, 0.25f, 0.06f), RectZ(0.08f, 0.26f, 0.20f, 0.0f, 0.28f, 0.07f),
                            RectZ(0.32f, 0.18f, 0.12f, 0.0f, 0.28f, 0.05f)},
                           [&](int, int side) { return IsUpperChamfer(side) ? accent : body; }, body));

        const float barrelY = 0.28f;
        // Sleeve, barrel and muzzle overlap at z 0.60–0.72 and 1.50–1.56, so no gap shows at
        // either join.
        model.AddPart(Loft("Sleeve", {EllipseZ(8, 0.25f, 0.09f, 0.09f, 0.0f, barrelY, Flat8),
                                      EllipseZ(8, 0.72f, 0.075f, 0.075f, 0.0f, barrelY, Flat8)},
                           accent));
        model.AddPart(Loft("Barrel", {EllipseZ(8, 0.60f, 0.05f, 0.05f, 0.0f, barrelY, Flat8),
                                      EllipseZ(8, 1.56f, 0.042f, 0.042f, 0.0f, barrelY, Flat8)},
                           barrel));
        model.AddPart(Loft("Muzzle", {EllipseZ(8, 1.50f, 0.07f, 0.07f, 0.0f, barrelY, Flat8),
                                      EllipseZ(8, 1.72f, 0.065f, 0.065f, 0.0f, barrelY, Flat8)},
                           glow));

        // Targeting sensor on the right cheek, lens forward.
        model.AddPart(Loft("Sensor", {RectZ(-0.12f, 0.05f, 0.06f, 0.30f, 0.33f, 0.015f), RectZ(0.20f, 0.05f, 0.06f, 0.30f, 0.33f, 0.015f)},
                           [&](int, int) { return accent; }, glow));
        return model;
    }

    Model BuildTurretGun2()
    {
        Model model("turret_gun2", "Canon gun, a broad orange armoured head with a heavy short cannon along +Z");
        const uint32_t armour = model.AddMaterial("Armour", {0.94f, 0.52f, 0.14f});
        const uint32_t dark = model.AddMaterial("Dark", {0.26f, 0.27f, 0.30f});
        const uint32_t barrel = model.AddMaterial("Barrel", {0.40f, 0.41f, 0.45f});
        const uint32_t glow = model.AddMaterial("Glow", {1.0f, 0.35f, 0.12f});

        // At radius 0.48, this turntable is wider than the base's top plate (0.40 to 0.43), so it
        // overhangs the plate.
        model.AddPart(Column("Turntable", 12, -0.04f, 0.48f, 0.08f, 0.48f, dark, 0.0f));
        model.AddPart(Loft("Head",
                           {RectZ(-0.50f, 0.40f, 0.25f, 0.0f, 0.33f, 0.10f), RectZ(0.18f, 0.44f, 0.29f, 0.0f, 0.37f, 0.12f),
                            RectZ(0.45f, 0.30f, 0.19f, 0.0f, 0.37f, 0.08f)},
                           [&](int, int side) { return side == BottomSide ? dark : armour; }, armour));
        model.AddPart(Loft("Counterweight", {RectZ(-0.76f, 0.30f, 0.15f, 0.0f, 0.32f, 0.05f), RectZ(-0.45f, 0.32f, 0.17f, 0.0f, 0.32f, 0.05f)},
                           dark));
        model.AddMirroredPair(Slab("Cheek",
                                   OutlineZY({{-0.36f, 0.10f}, {0.30f, 0.10f}, {0.46f, 0.44f}, {-0.36f, 0.58f}}, 0.43f),
                                   {0.08f, 0.0f, 0.0f}, dark));

        const float barrelY = 0.38f;
        model.AddPart(Loft("Mantlet", {EllipseZ(8, 0.35f, 0.21f, 0.21f, 0.0f, barrelY, Flat8),
                                       EllipseZ(8, 0.72f, 0.19f, 0.19f, 0.0f, barrelY, Flat8)},
                           dark));
        model.AddPart(Loft("Barrel", {EllipseZ(8, 0.60f, 0.14f, 0.14f, 0.0f, barrelY, Flat8),
                                      EllipseZ(8, 1.16f, 0.13f, 0.13f, 0.0f, barrelY, Flat8)},
                           barrel));
        // As with the sensor, the sides are all dark, and glow is left to Loft's last argument.
        model.AddPart(Loft("MuzzleBrake", {EllipseZ(8, 1.10f, 0.20f, 0.20f, 0.0f, barrelY, Flat8),
                                           EllipseZ(8, 1.36f, 0.20f, 0.20f, 0.0f, barrelY, Flat8)},
                           [&](int, int) { return dark; }, glow));
        return model;
    }
}
