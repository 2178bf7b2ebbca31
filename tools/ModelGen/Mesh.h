#pragma once

// Building blocks of the model generator: closed parts made of lofted rings, collected into a model with named
// diffuse materials and written as OBJ + MTL.
//
// Winding rule of the files: every face lists its corners counter-clockwise as seen from outside the part
// (right-hand rule: cross(b - a, c - a) points outward, and the face's "vn" is that normal). The game's loader
// swaps the second and third corner of each face and its device draws the clockwise ones, so exactly these
// outward-facing sides are drawn and the inside ones are culled. Parts are built in whatever order is handy;
// Model::AddPart checks that each part is closed and flips it when its signed volume comes out negative.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace Zorva::ModelGen
{
    using Ring = std::vector<glm::vec3>;

    struct Face
    {
        uint32_t a = 0;
        uint32_t b = 0;
        uint32_t c = 0;
        uint32_t material = 0;
    };

    // One closed, consistently wound surface: written as its own "o" object so every part can be checked alone.
    struct Part
    {
        std::string name;
        std::vector<glm::vec3> positions;
        std::vector<Face> faces;
    };

    struct Material
    {
        std::string name;
        glm::vec3 diffuse{1.0f};
    };

    class Model
    {
    public:
        Model(std::string name, std::string description);

        uint32_t AddMaterial(const std::string& name, const glm::vec3& diffuse);
        // Rounds the part to the precision of the file, orients it outward and keeps it. A part that is open,
        // inconsistently wound or has a degenerate face is a generator bug: it is reported and the model is
        // marked broken.
        void AddPart(Part part);
        // Adds the part and its mirror image across the plane x = 0.
        void AddMirroredPair(const Part& part);

        bool IsValid() const { return m_valid; }
        size_t TriangleCount() const;
        const std::string& Name() const { return m_name; }

        std::string ObjText() const;
        std::string MtlText() const;

    private:
        std::string m_name;
        std::string m_description;
        std::vector<Material> m_materials;
        std::vector<Part> m_parts;
        std::map<std::string, int> m_nameUses;
        bool m_valid = true;
    };

    // ---- Rings: closed polygons, listed in a consistent turning direction ----

    // Ellipse of `sides` corners around an axis-parallel centre line. `phase` turns the first corner (radians).
    Ring EllipseZ(int sides, float z, float rx, float ry, float cx = 0.0f, float cy = 0.0f, float phase = 0.0f);
    Ring EllipseY(int sides, float y, float rx, float rz, float cx = 0.0f, float cz = 0.0f, float phase = 0.0f);
    Ring EllipseX(int sides, float x, float ry, float rz, float cy = 0.0f, float cz = 0.0f, float phase = 0.0f);
    // Rectangle with corners cut by `chamfer` (an octagon; a plain rectangle when chamfer is 0).
    Ring RectZ(float z, float halfX, float halfY, float cx = 0.0f, float cy = 0.0f, float chamfer = 0.0f);
    Ring RectY(float y, float halfX, float halfZ, float cx = 0.0f, float cz = 0.0f, float chamfer = 0.0f);
    // A 2D outline placed in a plane: (u, v) map to (x, z) at height y, or to (z, y) at side offset x.
    Ring OutlineXZ(const std::vector<glm::vec2>& uv, float y);
    Ring OutlineZY(const std::vector<glm::vec2>& uv, float x);
    Ring Offset(Ring ring, const glm::vec3& by);

    // ---- Parts ----

    using BandMaterial = std::function<uint32_t(int band, int side)>;

    // Joins consecutive rings (all the same size; the first and last may be single points, i.e. tips).
    // Open ends are capped with `capMaterial`. With `closedLoop` the last ring joins the first (a torus).
    Part Loft(const std::string& name, const std::vector<Ring>& rings, const BandMaterial& bandMaterial,
              uint32_t capMaterial, bool closedLoop = false);
    Part Loft(const std::string& name, const std::vector<Ring>& rings, uint32_t material);

    // Prism between two copies of a convex outline.
    Part Slab(const std::string& name, const Ring& bottom, const glm::vec3& thickness, uint32_t material);

    // Unit icosahedron subdivided `levels` times, vertices on the unit sphere, shared between faces.
    Part Icosphere(const std::string& name, int levels, uint32_t material);

    // Turns every point of the part about the Y axis (counter-clockwise seen from above for positive angles).
    Part RotateY(Part part, float radians);

    // A round tube: ring of `segments` stations around the Y axis, each a rectangle in the radial plane.
    Part RingTube(const std::string& name, int segments, float innerRadius, float outerRadius, float yLow,
                  float yHigh, uint32_t material, float phase = 0.0f);
}
