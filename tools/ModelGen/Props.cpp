// The gate (portal), the hangar (core) and the meteor (asteroid), plus the table of all nine models.

#include "Models.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/geometric.hpp>

namespace Zorva::ModelGen
{
    namespace
    {
        constexpr float Pi = 3.14159265358979f;

        // A closed disc: two equal circles of sides corners at heights y0 and y1, lofted and
        // capped.
        Part Disc(const std::string& name, int sides, float y0, float y1, float radius, uint32_t material)
        {
            return Loft(name, {EllipseY(sides, y0, radius, radius), EllipseY(sides, y1, radius, radius)}, material);
        }

        // Small fixed-seed generator; the standard library's distributions differ between implementations.
        class Random
        {
        public:
            explicit Random(uint64_t seed) : m_state(seed) {}

            uint64_t Next()
            {
                // SplitMix64.
                uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                return z ^ (z >> 31);
            }

            float Uniform(float lo, float hi)
            {
                // The top 24 bits of the next value divided by 2^24 give a fraction in [0, 1) that
                // a float holds exactly, so the result lies in [lo, hi). Each call consumes one
                // value, so the order of calls fixes every result.
                return lo + (hi - lo) * static_cast<float>(Next() >> 40) / static_cast<float>(1ull << 24);
            }

        private:
            uint64_t m_state;
        };

        // Value noise on an integer lattice, hashed with a seed; smooth between lattice points.
        float LatticeValue(int x, int y, int z, uint32_t seed)
        {
            // Mixes the seed and the three lattice coordinates into one hash. Its low 24 bits map
            // linearly onto [−1, 1]: 0 gives −1 and 0xFFFFFF gives 1.
            uint32_t h = seed;
            h ^= static_cast<uint32_t>(x) * 0x8DA6B343u;
            h ^= static_cast<uint32_t>(y) * 0xD8163841u;
            h ^= static_cast<uint32_t>(z) * 0xCB1AB31Fu;
            h = (h ^ (h >> 16)) * 0x7FEB352Du;
            h = (h ^ (h >> 15)) * 0x846CA68Bu;
            h ^= h >> 16;
            return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF) * 2.0f - 1.0f;
        }

        float ValueNoise(const glm::vec3& p, uint32_t seed)
        {
            // floor, not truncation, picks the cell, so −0.3 lies in cell −1 at fraction 0.7.
            const glm::vec3 cell = glm::floor(p);
            const glm::vec3 f = p - cell;
            // Smoothstep weights 3f² − 2f³ make the slope zero at lattice points, so the noise has
            // no creases there.
            const glm::vec3 w = f * f * (3.0f - 2.0f * f);
            const int x = static_cast<int>(cell.x);
            const int y = static_cast<int>(cell.y);
            const int z = static_cast<int>(cell.z);
            float result = 0.0f;
            for (int corner = 0; corner < 8; ++corner)
            {
                const int dx = corner & 1;
                const int dy = (corner >> 1) & 1;
                const int dz = (corner >> 2) & 1;
                // The eight trilinear weights sum to 1, so the result stays within [−1, 1] and
                // equals the lattice value exactly at a lattice point.
                const float weight = (dx ? w.x : 1.0f - w.x) * (dy ? w.y : 1.0f - w.y) * (dz ? w.z : 1.0f - w.z);
                result += weight * LatticeValue(x + dx, y + dy, z + dz, seed);
            }
            return result;
        }

        float Fbm(const glm::vec3& p, uint32_t seed)
        {
            // Three octaves weighted 0.6, 0.28 and 0.12, which sum to 1, each with its own seed so
            // the layers differ.
            return ValueNoise(p, seed) * 0.6f + ValueNoise(p * 2.1f, seed + 1) * 0.28f + ValueNoise(p * 4.3f, seed + 2) * 0.12f;
        }
    }

    Model BuildGate()
    {
        Model model("gate_complex", "portal, a ring gate over a violet vortex with four beacon pylons");
        const uint32_t frame = model.AddMaterial("Frame", {0.60f, 0.60f, 0.70f});
        const uint32_t dark = model.AddMaterial("Dark", {0.28f, 0.28f, 0.35f});
        const uint32_t glow = model.AddMaterial("Glow", {0.95f, 0.30f, 0.90f});
        const uint32_t vortexOuter = model.AddMaterial("VortexOuter", {0.45f, 0.12f, 0.72f});
        const uint32_t vortexMid = model.AddMaterial("VortexMid", {0.75f, 0.28f, 0.95f});
        const uint32_t vortexCore = model.AddMaterial("VortexCore", {1.0f, 0.78f, 1.0f});

        // The ring: ships appear in its opening, 0.075 below the origin, and climb out upwards, so nothing
        // may cover the opening above the vortex.
        const int segments = 16;
        std::vector<Ring> stations;
        for (int i = 0; i < segments; ++i)
        {
            // Stations start half a step (π/16) past the x axis. Each is the ring's cross-section,
            // a rectangle from radius 0.50 to 0.62 and from height −0.30 to 0.
            const float a = Pi / 16.0f + 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
            const glm::vec3 d(std::cos(a), 0.0f, std::sin(a));
            // Side 2 of each band joins the outer-high corner to the inner-high one, the top face.
            // Bands 1, 5, 9 and 13 get it lit; band 1 spans 3π/16 to 5π/16, so it is centred on a
            // diagonal.
            stations.push_back({d * 0.50f + glm::vec3(0, -0.30f, 0), d * 0.62f + glm::vec3(0, -0.30f, 0),
                                d * 0.62f + glm::vec3(0, 0.0f, 0), d * 0.50f + glm::vec3(0, 0.0f, 0)});
        }
        // Lit panels on every fourth segment of the ring's top, between the pylons.
        model.AddPart(Loft("Ring", stations, [&](int band, int side) { return side == 2 && band % 4 == 1 ? glow : frame; },
                           frame, true));
        // Uses the ring's phase so their corners line up. It spans radius 0.46 to 0.51 and height
        // −0.14 to −0.04, against the ring's inner face.
        model.AddPart(RingTube("GlowBand", 16, 0.46f, 0.51f, -0.14f, -0.04f, glow, Pi / 16.0f));

        // The vortex: stacked discs, brighter towards the middle, all well below the spawn point.
        model.AddPart(Disc("VortexOuter", 16, -0.29f, -0.26f, 0.51f, vortexOuter));
        // Each disc starts where the one below ends (−0.29, −0.26, −0.235), and the radii shrink
        // from 0.51 to 0.34 to 0.17. The top at −0.21 stays below the spawn point at −0.075.
        model.AddPart(Disc("VortexMid", 16, -0.26f, -0.235f, 0.34f, vortexMid));
        model.AddPart(Disc("VortexCore", 12, -0.235f, -0.21f, 0.17f, vortexCore));
        // A capped funnel under the ring, from radius 0.60 at y −0.30 down to 0.30 at −0.46.
        model.AddPart(Loft("Bowl", {EllipseY(16, -0.30f, 0.60f, 0.60f, 0.0f, 0.0f, Pi / 16.0f),
                                    EllipseY(16, -0.46f, 0.30f, 0.30f, 0.0f, 0.0f, Pi / 16.0f)},
                           dark));

        // Pylons on the diagonals, each with a glowing tip.
        for (int i = 0; i < 4; ++i)
        {
            // Three rings centred at x 0.64: a 0.15-wide square at y −0.40, a 0.11-wide one at
            // 0.30 and a tip point at 0.44. Band 0 is the dark shaft and band 1 the glowing point.
            // Only the bottom is capped, because a single-point ring gets no cap.
            const Part pylon = Loft("Pylon",
                                    {RectY(-0.40f, 0.075f, 0.075f, 0.64f, 0.0f), RectY(0.30f, 0.055f, 0.055f, 0.64f, 0.0f),
                                     {glm::vec3(0.64f, 0.44f, 0.0f)}},
                                    [&](int band, int) { return band == 0 ? dark : glow; }, dark);
            // Angles π/4, 3π/4, 5π/4 and 7π/4 put the four copies on the diagonals. AddPart names
            // them Pylon, Pylon_2, Pylon_3 and Pylon_4.
            model.AddPart(RotateY(pylon, Pi / 4.0f + static_cast<float>(i) * Pi / 2.0f));
        }
        return model;
    }

    Model BuildHangar()
    {
        Model model("hangar_roundB", "the core, a round domed hangar with four doors and a beacon");
        const uint32_t base = model.AddMaterial("Base", {0.32f, 0.34f, 0.40f});
        const uint32_t wall = model.AddMaterial("Wall", {0.90f, 0.91f, 0.94f});
        const uint32_t domeA = model.AddMaterial("DomeLight", {0.80f, 0.88f, 0.97f});
        const uint32_t domeB = model.AddMaterial("DomeShade", {0.50f, 0.66f, 0.90f});
        const uint32_t door = model.AddMaterial("Door", {0.18f, 0.20f, 0.26f});
        const uint32_t stripe = model.AddMaterial("Stripe", {1.0f, 0.80f, 0.20f});
        const uint32_t glow = model.AddMaterial("Glow", {0.25f, 0.95f, 1.0f});

        // One phase for every 16-sided ring, so the corners of the foundation, drum, band and dome
        // share angles.
        const float phase = Pi / 16.0f;
        // A frustum from radius 0.60 at y 0 to 0.58 at 0.10; the drum starts on its top.
        model.AddPart(Loft("Foundation", {EllipseY(16, 0.0f, 0.60f, 0.60f, 0.0f, 0.0f, phase),
                                          EllipseY(16, 0.10f, 0.58f, 0.58f, 0.0f, 0.0f, phase)},
                           base));
        model.AddPart(Loft("Drum", {EllipseY(16, 0.10f, 0.52f, 0.52f, 0.0f, 0.0f, phase),
                                    EllipseY(16, 0.36f, 0.52f, 0.52f, 0.0f, 0.0f, phase)},
                           wall));
        // Slightly wider than the drum (0.545 against 0.52), and it straddles the drum's top at
        // 0.36.
        model.AddPart(Loft("GlowBand", {EllipseY(16, 0.33f, 0.545f, 0.545f, 0.0f, 0.0f, phase),
                                        EllipseY(16, 0.38f, 0.545f, 0.545f, 0.0f, 0.0f, phase)},
                           glow));

        // Dome of alternating panels, closed at the top.
        std::vector<Ring> dome;
        const int latitudes = 4;
        for (int i = 0; i < latitudes; ++i)
        {
            // Latitudes 0, π/8, π/4 and 3π/8 of a quarter ellipse, with radius 0.50 cos φ at
            // height 0.36 + 0.44 sin φ. i = 0 gives radius 0.50 at 0.36, and the apex pushed below
            // closes the dome at 0.36 + 0.44 = 0.80.
            const float phi = 0.5f * Pi * static_cast<float>(i) / static_cast<float>(latitudes);
            const float r = 0.50f * std::cos(phi);
            dome.push_back(EllipseY(16, 0.36f + 0.44f * std::sin(phi), r, r, 0.0f, 0.0f, phase));
        }
        dome.push_back({glm::vec3(0.0f, 0.80f, 0.0f)});
        // Even sides are light and odd sides shaded, 8 of each around every band. The bottom
        // ring's cap takes the wall colour, and the apex needs no cap.
        model.AddPart(Loft("Dome", dome, [&](int, int side) { return side % 2 == 0 ? domeA : domeB; }, wall));

        // Beacon mast on the crown.
        model.AddPart(Loft("Mast", {EllipseY(8, 0.74f, 0.05f, 0.05f), EllipseY(8, 0.96f, 0.04f, 0.04f)}, base));
        // Two octagons and a tip point; the beacon's base at 0.94 overlaps the mast's top at 0.96.
        model.AddPart(Loft("Beacon", {EllipseY(8, 0.94f, 0.08f, 0.08f), EllipseY(8, 1.0f, 0.08f, 0.08f),
                                      {glm::vec3(0.0f, 1.07f, 0.0f)}},
                           glow));

        // Four doors with a warning stripe above each, and lights on the foundation between them.
        const Part doorPart = Slab("Door", RectY(0.10f, 0.05f, 0.13f, 0.515f, 0.0f), {0.0f, 0.19f, 0.0f}, door);
        const Part stripePart = Slab("Stripe", RectY(0.29f, 0.055f, 0.15f, 0.515f, 0.0f), {0.0f, 0.035f, 0.0f}, stripe);
        // A tapered square at x 0.55. The extra π/4 below turns each light to sit between two
        // doors.
        const Part lightPart = Loft("Light", {RectY(0.09f, 0.035f, 0.035f, 0.55f, 0.0f), RectY(0.17f, 0.025f, 0.025f, 0.55f, 0.0f)},
                                    glow);
        // AddPart renames each rotated copy, so the file holds Door, Door_2 and so on.
        for (int i = 0; i < 4; ++i)
        {
            const float a = static_cast<float>(i) * Pi / 2.0f;
            model.AddPart(RotateY(doorPart, a));
            model.AddPart(RotateY(stripePart, a));
            model.AddPart(RotateY(lightPart, a + Pi / 4.0f));
        }
        return model;
    }

    Model BuildMeteor()
    {
        Model model("meteor_detailed", "asteroid, a chipped and cratered rock about 1.3 across (fixed seed)");
        const uint32_t rock = model.AddMaterial("Rock", {0.52f, 0.47f, 0.42f});
        const uint32_t light = model.AddMaterial("RockLight", {0.66f, 0.60f, 0.53f});
        const uint32_t dark = model.AddMaterial("RockDark", {0.38f, 0.34f, 0.31f});
        const uint32_t crater = model.AddMaterial("CraterFloor", {0.26f, 0.23f, 0.22f});
        const uint32_t rust = model.AddMaterial("Rust", {0.62f, 0.38f, 0.24f});

        // A fixed seed makes every run produce the same rock.
        constexpr uint32_t Seed = 20240611u;
        Random random(Seed);
        // A uniform z in [−1, 1] with a uniform angle gives a direction spread uniformly over the
        // unit sphere. Each call draws two values.
        auto randomDirection = [&]() {
            const float z = random.Uniform(-1.0f, 1.0f);
            const float a = random.Uniform(0.0f, 2.0f * Pi);
            const float s = std::sqrt(1.0f - z * z);
            return glm::vec3(s * std::cos(a), s * std::sin(a), z);
        };

        struct Crater
        {
            glm::vec3 centre;
            float radius; // angular, radians
            float depth;
        };
        // Draw order matters: each crater takes four values (two for its centre, one for the
        // radius, one for the depth), then each cut takes three. Inserting a draw changes
        // everything after it.
        std::vector<Crater> craters;
        for (int i = 0; i < 5; ++i)
        {
            const glm::vec3 centre = randomDirection();
            const float radius = random.Uniform(0.35f, 0.60f);
            craters.push_back({centre, radius, random.Uniform(0.07f, 0.11f)});
        }
        // Chips: flat cuts across the rock, which give it its hewn low-poly look.
        struct Cut
        {
            glm::vec3 normal;
            float distance;
        };
        std::vector<Cut> cuts;
        for (int i = 0; i < 9; ++i)
        {
            const glm::vec3 normal = randomDirection();
            // Planes 0.50 to 0.58 from the centre, in random directions; points beyond a plane are
            // pulled back onto it.
            cuts.push_back({normal, random.Uniform(0.50f, 0.58f)});
        }

        // Level 3 gives 642 vertices and 1280 faces, and each vertex starts as a unit direction
        // that is displaced below.
        Part part = Icosphere("Rock", 3, rock);
        const glm::vec3 stretch(1.12f, 0.86f, 1.0f);
        // Per vertex, how deep inside a crater it lies: 0 outside, up to 1 at a centre. It is used
        // only for colouring.
        std::vector<float> inCrater(part.positions.size(), 0.0f);
        for (size_t i = 0; i < part.positions.size(); ++i)
        {
            const glm::vec3 dir = part.positions[i];
            // A noise height in [−0.16, 0.16] as a fraction of the radius, sampled on the unit
            // direction so it varies smoothly over the surface.
            float height = 0.16f * Fbm(dir * 1.5f + glm::vec3(3.1f), Seed);
            for (const Crater& c : craters)
            {
                // x is the angle to the crater's centre divided by its radius, 0 at the centre and
                // 1 on the rim. Inside, depth·(x² − 1) sinks the floor by the full depth at the
                // centre and by nothing at the rim. The rim bump is 0.4·depth at x = 1 and falls
                // to about 5% of that at x = 0.7 or 1.3.
                const float x = std::acos(glm::clamp(glm::dot(dir, c.centre), -1.0f, 1.0f)) / c.radius;
                if (x < 1.0f)
                {
                    height += c.depth * (x * x - 1.0f);
                    inCrater[i] = std::max(inCrater[i], 1.0f - x);
                }
                height += 0.4f * c.depth * std::exp(-((x - 1.0f) * (x - 1.0f)) / 0.03f); // raised rim
            }
            // The radius is 0.64 times (1 + height), along the direction stretched 1.12 in x and
            // 0.86 in y.
            glm::vec3 p = dir * stretch * (0.64f * (1.0f + height));
            for (const Cut& cut : cuts)
            {
                // Points are projected onto each plane in turn, so a later cut sees the point as
                // an earlier cut already moved it.
                const float over = glm::dot(p, cut.normal) - cut.distance;
                if (over > 0.0f)
                {
                    p -= over * cut.normal;
                }
            }
            part.positions[i] = p;
        }

        // Colour per face: crater floors dark, then patches of rust and lighter or darker stone.
        for (Face& f : part.faces)
        {
            // The colour is chosen per face from its centroid and its corners' average crater
            // strength. Craters come first, then rust, then light or dark stone, else plain rock.
            const glm::vec3 centre = (part.positions[f.a] + part.positions[f.b] + part.positions[f.c]) / 3.0f;
            const float c = (inCrater[f.a] + inCrater[f.b] + inCrater[f.c]) / 3.0f;
            const float tone = ValueNoise(centre * 4.0f, Seed + 5);
            const float streak = ValueNoise(centre * 2.5f, Seed + 7);
            if (c > 0.45f)
            {
                f.material = crater;
            }
            else if (streak > 0.58f)
            {
                f.material = rust;
            }
            else if (tone > 0.42f)
            {
                f.material = light;
            }
            else if (tone < -0.42f)
            {
                f.material = dark;
            }
            else
            {
                f.material = rock;
            }
        }
        // Added last, so AddPart's rounding and checks see the displaced, cut and coloured part.
        model.AddPart(std::move(part));
        return model;
    }

    const std::vector<ModelBuilder>& AllModels()
    {
        // Built once, on the first call; callers receive the nine builders in this order.
        static const std::vector<ModelBuilder> builders = {BuildSpeederB, BuildCargoA,     BuildSpeederA,
                                                           BuildTurretBase, BuildTurretGun1, BuildTurretGun2,
                                                           BuildGate,     BuildHangar,     BuildMeteor};
        return builders;
    }
}
