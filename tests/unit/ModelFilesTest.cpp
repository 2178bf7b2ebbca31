// Checks the committed models under data/Models as the game's loader will read them: every face coloured by a
// material, outward winding, flat normals that agree with it, the 16-bit vertex limit, and the sizes and
// orientations the game's scales and rotations rely on.

#include <gtest/gtest.h>

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace
{
    // Derives the folder from this source's compile-time path by cutting the known tail and
    // appending data/Models, so it requires __FILE__ to end in exactly that tail. For example,
    // "/src/game/tests/unit/ModelFilesTest.cpp" gives "/src/game/data/Models".
    std::string ModelsFolder()
    {
        // This file lives in <repo>/tests/unit/.
        std::string path = __FILE__;
        const std::string tail = "tests/unit/ModelFilesTest.cpp";
        return path.substr(0, path.size() - tail.size()) + "data/Models";
    }

    // One face after triangulation, with its corner positions, material index and the normal the
    // tests compare against.
    struct Triangle
    {
        glm::vec3 p[3];   // corners in file order
        glm::vec3 normal; // the file's normal of the first corner (0 when absent)
        // False if any of the three corners has no normal index, even though only the first
        // corner's normal is read.
        bool hasNormals;
        int material;
    };

    // The parse outcome, the raw tinyobj data kept for the edge and volume checks, and the
    // flattened triangle list with its bounding box.
    struct LoadedModel
    {
        bool parsed = false;
        std::string warning;
        std::string error;
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::vector<Triangle> triangles;
        // The box starts inverted so the first vertex replaces both ends. A model with no faces
        // keeps lo above hi, and Size then comes out negative.
        glm::vec3 lo{1e9f};
        glm::vec3 hi{-1e9f};

        glm::vec3 Size() const { return hi - lo; }

        // Bounding box of the faces of one material.
        std::pair<glm::vec3, glm::vec3> MaterialBounds(const std::string& name) const
        {
            // The box starts inverted here too. If no face uses the material, mlo stays above mhi,
            // which the callers detect with ASSERT_LE(lo.z, hi.z).
            glm::vec3 mlo(1e9f), mhi(-1e9f);
            for (const Triangle& t : triangles)
            {
                // Faces with material -1 (none) are skipped before the materials vector is
                // indexed.
                if (t.material >= 0 && materials[static_cast<size_t>(t.material)].name == name)
                {
                    for (const glm::vec3& p : t.p)
                    {
                        mlo = glm::min(mlo, p);
                        mhi = glm::max(mhi, p);
                    }
                }
            }
            return {mlo, mhi};
        }
    };

    // Same reader set-up as the game's loader.
    LoadedModel Load(const std::string& name)
    {
        LoadedModel model;
        tinyobj::ObjReaderConfig config;
        // Triangulation guarantees three indices per face, which the fixed three-corner loop below
        // and the step of 3 in the winding test both rely on.
        config.triangulate = true;
        config.triangulation_method = "simple";
        config.vertex_color = true;
        // The material library is searched for in the models folder itself.
        config.mtl_search_path = ModelsFolder();
        tinyobj::ObjReader reader;
        // Warning and error are captured before the early return, so a failed parse can still be
        // reported by the tests.
        model.parsed = reader.ParseFromFile(ModelsFolder() + "/" + name + ".obj", config);
        model.warning = reader.Warning();
        model.error = reader.Error();
        if (!model.parsed)
        {
            return model;
        }
        model.attrib = reader.GetAttrib();
        model.shapes = reader.GetShapes();
        model.materials = reader.GetMaterials();
        const auto& v = model.attrib.vertices;
        const auto& n = model.attrib.normals;
        for (const tinyobj::shape_t& shape : model.shapes)
        {
            // Walks shape.mesh.indices. Each face consumes num_face_vertices[f] entries, which is
            // 3 after triangulation.
            size_t offset = 0;
            for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f)
            {
                Triangle t{};
                t.hasNormals = true;
                t.material = shape.mesh.material_ids[f];
                for (size_t k = 0; k < 3; ++k)
                {
                    const tinyobj::index_t idx = shape.mesh.indices[offset + k];
                    const size_t vi = static_cast<size_t>(idx.vertex_index);
                    t.p[k] = glm::vec3(v[3 * vi], v[3 * vi + 1], v[3 * vi + 2]);
                    model.lo = glm::min(model.lo, t.p[k]);
                    model.hi = glm::max(model.hi, t.p[k]);
                    // One corner without a normal clears hasNormals for the whole face. Only
                    // corner 0 supplies the stored normal, since the faces are meant to be flat.
                    if (idx.normal_index < 0)
                    {
                        t.hasNormals = false;
                    }
                    else if (k == 0)
                    {
                        const size_t ni = static_cast<size_t>(idx.normal_index);
                        t.normal = glm::vec3(n[3 * ni], n[3 * ni + 1], n[3 * ni + 2]);
                    }
                }
                model.triangles.push_back(t);
                offset += shape.mesh.num_face_vertices[f];
            }
        }
        return model;
    }

    // Möller-Trumbore, both sides; t > 0 along dir.
    bool RayHits(const glm::vec3& origin, const glm::vec3& dir, const Triangle& tri)
    {
        // Solves origin + t*dir = p0 + u*e1 + w*e2. For example, with corners (-1,0,-1), (1,0,-1),
        // (0,0,1), origin (0,-1,0) and dir (0,1,0), the result is det = 4, u = 0.25, w = 0.5 and t
        // = 1: a hit at (0,0,0).
        const glm::vec3 e1 = tri.p[1] - tri.p[0];
        const glm::vec3 e2 = tri.p[2] - tri.p[0];
        const glm::vec3 pv = glm::cross(dir, e2);
        const float det = glm::dot(e1, pv);
        // A near-zero determinant means the ray is parallel to the face's plane. Dividing by the
        // signed det, not its magnitude, lets faces of either winding be hit.
        if (std::fabs(det) < 1e-9f)
        {
            return false;
        }
        const glm::vec3 tv = origin - tri.p[0];
        const float u = glm::dot(tv, pv) / det;
        const glm::vec3 qv = glm::cross(tv, e1);
        const float w = glm::dot(dir, qv) / det;
        const float t = glm::dot(e2, qv) / det;
        // u and w must both be non-negative with u + w at most 1 to lie inside the triangle. A t
        // of exactly 0 (the origin on the face) is not counted.
        return u >= 0.0f && w >= 0.0f && u + w <= 1.0f && t > 0.0f;
    }

    // Each name is a file stem under data/Models, loaded as name.obj and expected to reference
    // name.mtl.
    const std::vector<std::string> ModelNames = {"craft_speederB", "craft_cargoA", "craft_speederA",
                                              "turret_base",    "turret_gun1",  "turret_gun2",
                                              "gate_complex",   "hangar_roundB", "meteor_detailed"};

    class EveryModel : public testing::TestWithParam<std::string>
    {
    };
}

// Each TEST_P below runs once per entry in ModelNames through the instantiation further down.
TEST_P(EveryModel, LoadsWithItsMaterialsAndEveryFaceHasOne)
{
    const LoadedModel model = Load(GetParam());
    ASSERT_TRUE(model.parsed) << model.error;
    EXPECT_EQ(model.warning, "") << "a warning means a material file or material is missing";
    ASSERT_FALSE(model.materials.empty());
    for (const tinyobj::material_t& m : model.materials)
    {
        EXPECT_EQ(m.diffuse_texname, "") << m.name;
        // A diffuse sum above 0.1 rejects near-black materials, which would show no colour.
        EXPECT_GT(m.diffuse[0] + m.diffuse[1] + m.diffuse[2], 0.1f) << m.name << " would be black";
    }
    for (const Triangle& t : model.triangles)
    {
        // Material id -1 is tinyobj's value for a face with no usemtl.
        ASSERT_GE(t.material, 0) << "a face without a material is drawn white";
    }

    // The material library is named relative to the OBJ, so the loader finds it beside the model.
    std::ifstream file(ModelsFolder() + "/" + GetParam() + ".obj");
    std::stringstream text;
    text << file.rdbuf();
    // The newlines on both sides mean the mtllib line must follow another line, end in a bare
    // newline, and name the model's own .mtl exactly.
    EXPECT_NE(text.str().find("\nmtllib " + GetParam() + ".mtl\n"), std::string::npos);
}

TEST_P(EveryModel, FitsTheLoadersSixteenBitIndices)
{
    const LoadedModel model = Load(GetParam());
    ASSERT_TRUE(model.parsed);
    // The loader gives every triangle three vertices of its own.
    EXPECT_LT(model.triangles.size() * 3, 65535u);
    EXPECT_GE(model.triangles.size(), 100u);
    EXPECT_LE(model.triangles.size(), 5000u);
}

// Each object in the file is one closed part. Closed and consistently wound means every directed edge is
// matched by the reverse edge of exactly one other face; then a positive signed volume (file order) means
// the corners run counter-clockwise seen from outside, which are the faces the loader and device draw.
TEST_P(EveryModel, EveryPartIsClosedAndWindsOutward)
{
    const LoadedModel model = Load(GetParam());
    ASSERT_TRUE(model.parsed);
    const auto& v = model.attrib.vertices;
    for (const tinyobj::shape_t& shape : model.shapes)
    {
        // Directed edges are keyed by vertex index, not by position. Two faces only share an edge
        // if they reuse the same vertex entries.
        std::map<std::pair<int, int>, int> edges;
        double volume = 0.0;
        for (size_t i = 0; i + 2 < shape.mesh.indices.size(); i += 3)
        {
            int corner[3];
            glm::dvec3 p[3];
            for (size_t k = 0; k < 3; ++k)
            {
                corner[k] = shape.mesh.indices[i + k].vertex_index;
                const size_t vi = static_cast<size_t>(corner[k]);
                p[k] = glm::dvec3(v[3 * vi], v[3 * vi + 1], v[3 * vi + 2]);
            }
            for (int k = 0; k < 3; ++k)
            {
                ++edges[{corner[k], corner[(k + 1) % 3]}];
            }
            // Sum of signed tetrahedra from the origin to each face. For a closed mesh the total
            // does not depend on the origin, and it is positive when the corners run
            // counter-clockwise seen from outside.
            volume += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0;
        }
        for (const auto& [edge, count] : edges)
        {
            auto reverse = edges.find({edge.second, edge.first});
            // A count of 2 means two faces run the same edge in the same direction, so their
            // windings disagree.
            ASSERT_EQ(count, 1) << shape.name << " has an edge used twice in the same direction";
            // A missing reverse edge marks a hole, since no neighbouring face closes that edge.
            ASSERT_TRUE(reverse != edges.end() && reverse->second == 1) << shape.name << " is open";
        }
        EXPECT_GT(volume, 0.0) << shape.name << " is inside out";
    }
}

TEST_P(EveryModel, FlatNormalsAgreeWithTheWinding)
{
    const LoadedModel model = Load(GetParam());
    ASSERT_TRUE(model.parsed);
    for (const Triangle& t : model.triangles)
    {
        ASSERT_TRUE(t.hasNormals) << "without normals the loader gives (0, 0, 0) and the face goes unlit";
        const glm::vec3 geometric = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
        ASSERT_GT(glm::length(geometric), 0.0f) << "degenerate face";
        // The stored normal must be unit length; the lighting then uses it without renormalising.
        EXPECT_NEAR(glm::length(t.normal), 1.0f, 1e-3f);
        // A dot product above 0.999 keeps the file's normal within about 2.6 degrees of the
        // winding's normal, so a flipped or smoothed normal fails.
        EXPECT_GT(glm::dot(glm::normalize(geometric), t.normal), 0.999f);
    }
}

INSTANTIATE_TEST_SUITE_P(Models, EveryModel, testing::ValuesIn(ModelNames));

// Ships: about 2 long along Z, nose on +Z (engines glow at the tail), within their collision sphere of 1.
class Ship : public testing::TestWithParam<std::string>
{
};

TEST_P(Ship, IsTwoLongWithItsNoseOnPlusZ)
{
    const LoadedModel model = Load(GetParam());
    ASSERT_TRUE(model.parsed);
    EXPECT_NEAR(model.Size().z, 2.0f, 0.25f);
    // The midpoint of the Z extent at 0 keeps the ship centred on its position.
    EXPECT_NEAR((model.lo.z + model.hi.z) * 0.5f, 0.0f, 0.1f);
    EXPECT_LE(model.Size().x, 1.6f);
    EXPECT_LE(model.Size().y, 1.0f);
    EXPECT_LT(model.Size().x, model.Size().z);

    const auto [engineLo, engineHi] = model.MaterialBounds("Engine");
    // Bounds left inverted by MaterialBounds mean no face uses the Engine material.
    ASSERT_LE(engineLo.z, engineHi.z) << "no Engine material";
    EXPECT_LT(engineHi.z, -0.6f) << "engines belong at the tail";
    // The engine faces must reach the rearmost point of the model.
    EXPECT_NEAR(engineLo.z, model.lo.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Models, Ship, testing::Values("craft_speederA", "craft_speederB", "craft_cargoA"));

TEST(ModelFiles, TheCargoShipIsTheBulkiest)
{
    // Summed volume of the parts (overlaps count twice, alike for every ship).
    auto volume = [](const LoadedModel& model) {
        // Sums over all triangles of all parts at once, unlike the per-shape volume in the winding
        // test.
        double sum = 0.0;
        for (const Triangle& t : model.triangles)
        {
            sum += glm::dot(glm::dvec3(t.p[0]), glm::cross(glm::dvec3(t.p[1]), glm::dvec3(t.p[2]))) / 6.0;
        }
        return sum;
    };
    const LoadedModel cargo = Load("craft_cargoA");
    ASSERT_TRUE(cargo.parsed);
    for (const char* name : {"craft_speederA", "craft_speederB"})
    {
        const LoadedModel speeder = Load(name);
        ASSERT_TRUE(speeder.parsed);
        // The cargo model must have more than twice the volume of each speeder.
        EXPECT_GT(volume(cargo), 2.0 * volume(speeder)) << name;
    }
}

TEST(ModelFiles, TowerBaseStandsOnTheGroundAndIsTwoTall)
{
    const LoadedModel base = Load("turret_base");
    ASSERT_TRUE(base.parsed);
    EXPECT_NEAR(base.lo.y, 0.0f, 1e-4f);
    EXPECT_NEAR(base.hi.y, 2.0f, 0.05f);
    // At the largest tower scale (54) the base still fits its 100-unit cell.
    EXPECT_LE(std::max(std::fabs(base.lo.x), base.hi.x) * 54.0f, 50.0f);
    EXPECT_LE(std::max(std::fabs(base.lo.z), base.hi.z) * 54.0f, 50.0f);
}

class Gun : public testing::TestWithParam<std::string>
{
};

TEST_P(Gun, TurnsAboutTheOriginWithItsBarrelAlongPlusZ)
{
    const LoadedModel gun = Load(GetParam());
    ASSERT_TRUE(gun.parsed);
    // Sits on the base's top plate at y = 0 and turns about the origin.
    EXPECT_NEAR(gun.lo.y, 0.0f, 0.1f);
    EXPECT_LT(gun.lo.x, 0.0f);
    EXPECT_GT(gun.hi.x, 0.0f);
    EXPECT_LT(gun.lo.z, 0.0f);
    // A left and right reach equal to within 0.2 keeps the turning axis near the gun's middle.
    EXPECT_NEAR(gun.lo.x, -gun.hi.x, 0.2f);

    const auto [barrelLo, barrelHi] = gun.MaterialBounds("Barrel");
    ASSERT_LE(barrelLo.z, barrelHi.z) << "no Barrel material";
    EXPECT_NEAR(barrelLo.x + barrelHi.x, 0.0f, 1e-3f) << "barrel centred on x = 0";
    EXPECT_GT(barrelHi.z, 1.0f);
    EXPECT_GT(gun.hi.z, 1.5f * std::fabs(gun.lo.z)) << "the gun reaches much further forward than back";
}

INSTANTIATE_TEST_SUITE_P(Models, Gun, testing::Values("turret_gun1", "turret_gun2"));

TEST(ModelFiles, ArcherBarrelIsLongAndThinCanonBarrelShortAndHeavy)
{
    const LoadedModel archer = Load("turret_gun1");
    const LoadedModel canon = Load("turret_gun2");
    ASSERT_TRUE(archer.parsed && canon.parsed);
    const auto [aLo, aHi] = archer.MaterialBounds("Barrel");
    const auto [cLo, cHi] = canon.MaterialBounds("Barrel");
    // The archer barrel is less than half as wide in X as the canon barrel, but longer in Z.
    EXPECT_LT((aHi.x - aLo.x) * 2.0f, cHi.x - cLo.x);
    EXPECT_GT(aHi.z - aLo.z, cHi.z - cLo.z);
}

// Ships appear 15 world units (0.075 model units at scale 200) below the portal's origin and climb out.
TEST(ModelFiles, GateOpeningIsClearAboveTheSpawnPointAndClosedAround)
{
    const LoadedModel gate = Load("gate_complex");
    ASSERT_TRUE(gate.parsed);
    EXPECT_GE(gate.Size().x, 1.0f);
    EXPECT_LE(gate.Size().x, 1.5f);
    EXPECT_GE(gate.Size().z, 1.0f);
    EXPECT_LE(gate.Size().z, 1.5f);

    // The spawn point is 15 world units below the origin, which is 15 / 200 = 0.075 model units.
    const glm::vec3 spawn(0.0f, -0.075f, 0.0f);
    for (const Triangle& t : gate.triangles)
    {
        // The straight-up ray from the spawn point must meet no face at all.
        ASSERT_FALSE(RayHits(spawn, glm::vec3(0.0f, 1.0f, 0.0f), t)) << "something covers the opening";
    }
    for (int i = 0; i < 8; ++i)
    {
        // Eight horizontal directions 0.785398 radians (about 45 degrees) apart, starting 0.3
        // radians off the X axis. Each ray must meet some face.
        const float a = 0.3f + static_cast<float>(i) * 0.785398f;
        const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        bool hit = false;
        for (const Triangle& t : gate.triangles)
        {
            // Once hit is true, the || skips the remaining ray tests for that direction.
            hit = hit || RayHits(spawn, dir, t);
        }
        EXPECT_TRUE(hit) << "the ring should surround the spawn point, direction " << i;
    }
}

TEST(ModelFiles, HangarIsRoundAndStandsOnTheGround)
{
    const LoadedModel hangar = Load("hangar_roundB");
    ASSERT_TRUE(hangar.parsed);
    EXPECT_NEAR(hangar.Size().x, 1.2f, 0.1f);
    EXPECT_NEAR(hangar.Size().z, 1.2f, 0.1f);
    EXPECT_NEAR(hangar.lo.y, 0.0f, 1e-4f);
    // The X and Z extents must be symmetric about the origin to within 0.02.
    EXPECT_NEAR(hangar.lo.x + hangar.hi.x, 0.0f, 0.02f);
    EXPECT_NEAR(hangar.lo.z + hangar.hi.z, 0.0f, 0.02f);
}

TEST(ModelFiles, MeteorIsAboutOnePointThreeAcrossAroundTheOrigin)
{
    const LoadedModel meteor = Load("meteor_detailed");
    ASSERT_TRUE(meteor.parsed);
    const glm::vec3 size = meteor.Size();
    EXPECT_NEAR(std::max({size.x, size.y, size.z}), 1.3f, 0.15f);
    // No axis may be under 0.9 across, so the meteor is not flat.
    EXPECT_GE(std::min({size.x, size.y, size.z}), 0.9f);
    // The centre of the bounding box lies within 0.1 of the origin.
    EXPECT_LT(glm::length((meteor.lo + meteor.hi) * 0.5f), 0.1f);
}
