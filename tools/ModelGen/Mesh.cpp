/*
 * Turns parts built from rings of points into a checked model and writes it as OBJ and MTL text.
 * The ring helpers place ellipses, chamfered rectangles and 2D outlines in axis-parallel planes.
 * Loft, Slab, Icosphere and RingTube join rings into triangle parts, and RotateY turns a finished
 * part. Model::AddPart is the way into a model: it rounds every position to five decimals, rejects
 * a part with a bad material, a degenerate face or an open or inconsistent surface, flips parts
 * that face inward and makes part names unique. ObjText then numbers positions and normals across
 * all kept parts. Materials must therefore be added before the parts that use them, and all parts
 * before the text is asked for.
 */
#include "Mesh.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>

#include <glm/geometric.hpp>

namespace Zorva::ModelGen
{
    namespace
    {
        constexpr float Pi = 3.14159265358979f;

        // Values are rounded before anything is derived from them, so the normals, the checks and the text
        // all see the same numbers; adding 0 turns a rounded -0 into 0.
        float RoundTo(float value, double scale)
        {
            // Scale 1e5 keeps five decimals, the same digits "%.5f" later prints: 0.123456 gives
            // 12345.6, which rounds to 12346 and comes back as 0.12346.
            double rounded = std::round(static_cast<double>(value) * scale) / scale;
            return static_cast<float>(rounded + 0.0);
        }

        glm::vec3 RoundTo(const glm::vec3& v, double scale)
        {
            return glm::vec3(RoundTo(v.x, scale), RoundTo(v.y, scale), RoundTo(v.z, scale));
        }

        // This is the unnormalised face normal, and its length is twice the triangle's area, so
        // the degenerate-face test and the normal's direction come from one product.
        glm::vec3 FaceCross(const Part& part, const Face& face)
        {
            const glm::vec3& a = part.positions[face.a];
            const glm::vec3& b = part.positions[face.b];
            const glm::vec3& c = part.positions[face.c];
            return glm::cross(b - a, c - a);
        }

        // Sums the signed volumes of the tetrahedra from the origin to each face. For a closed
        // part wound counter-clockwise from outside, the total is the enclosed volume and is
        // positive wherever the origin lies, so a negative sum means the part is wound inside out.
        double SignedVolume(const Part& part)
        {
            double volume = 0.0;
            for (const Face& f : part.faces)
            {
                glm::dvec3 a(part.positions[f.a]);
                glm::dvec3 b(part.positions[f.b]);
                glm::dvec3 c(part.positions[f.c]);
                volume += glm::dot(a, glm::cross(b, c)) / 6.0;
            }
            return volume;
        }

        // Closed and consistently wound: every directed edge appears once and its reverse once.
        bool IsClosedAndConsistent(const Part& part)
        {
            // Counts each directed edge a→b over all faces. A directed edge used twice, a missing
            // reverse or a reverse used twice means a hole, a flipped face or more than two faces
            // on one edge. A part with no faces passes.
            std::map<std::pair<uint32_t, uint32_t>, int> edges;
            for (const Face& f : part.faces)
            {
                const uint32_t corners[3] = {f.a, f.b, f.c};
                for (int i = 0; i < 3; ++i)
                {
                    ++edges[{corners[i], corners[(i + 1) % 3]}];
                }
            }
            for (const auto& [edge, count] : edges)
            {
                auto reverse = edges.find({edge.second, edge.first});
                if (count != 1 || reverse == edges.end() || reverse->second != 1)
                {
                    return false;
                }
            }
            return true;
        }

        // The printf format attribute lets the compiler check each call's arguments against its
        // format string.
        void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
        void AppendFormat(std::string& out, const char* format, ...)
        {
            char line[256];
            va_list args;
            va_start(args, format);
            // vsnprintf returns the full length even when it cuts the text, so the append clamps
            // to the 255 characters the buffer holds. A negative result appends nothing.
            int length = std::vsnprintf(line, sizeof(line), format, args);
            va_end(args);
            if (length > 0)
            {
                out.append(line, static_cast<size_t>(length) < sizeof(line) ? static_cast<size_t>(length) : sizeof(line) - 1);
            }
        }
    }

    // ---- Model ----

    Model::Model(std::string name, std::string description)
        : m_name(std::move(name)), m_description(std::move(description))
    {
    }

    // The returned index is the material's position in insertion order. Faces refer to materials
    // by that index, and MtlText writes them in the same order.
    uint32_t Model::AddMaterial(const std::string& name, const glm::vec3& diffuse)
    {
        m_materials.push_back({name, diffuse});
        return static_cast<uint32_t>(m_materials.size() - 1);
    }

    void Model::AddPart(Part part)
    {
        for (glm::vec3& p : part.positions)
        {
            // Rounding comes before any check, so the degenerate-face and closedness tests judge
            // the same coordinates the file will hold.
            p = RoundTo(p, 1e5);
        }
        for (const Face& f : part.faces)
        {
            // A failing face drops the whole part and marks the model invalid. Later parts are
            // still checked and added.
            if (f.material >= m_materials.size() || glm::length(FaceCross(part, f)) < 1e-7f)
            {
                std::fprintf(stderr, "ModelGen: %s/%s has a degenerate face or a bad material\n", m_name.c_str(),
                             part.name.c_str());
                m_valid = false;
                return;
            }
        }
        if (!IsClosedAndConsistent(part))
        {
            std::fprintf(stderr, "ModelGen: %s/%s is not closed or not consistently wound\n", m_name.c_str(),
                         part.name.c_str());
            m_valid = false;
            return;
        }
        // Swapping b and c reverses every face, which keeps the edge pairing intact and negates
        // the volume. A mirrored part arrives here inside out and is turned back.
        if (SignedVolume(part) < 0.0)
        {
            for (Face& f : part.faces)
            {
                std::swap(f.b, f.c);
            }
        }
        // Unique object names keep the parts apart for anyone reading or checking the file.
        int uses = ++m_nameUses[part.name];
        // The first use keeps the name; a second "Pylon" becomes "Pylon_2" and a third "Pylon_3".
        if (uses > 1)
        {
            part.name.push_back('_');
            part.name.append(std::to_string(uses));
        }
        m_parts.push_back(std::move(part));
    }

    void Model::AddMirroredPair(const Part& part)
    {
        // Negating x mirrors the part and also reverses its winding. AddPart's volume test flips
        // it back, and the copy gets a "_2" suffix.
        Part mirrored = part;
        for (glm::vec3& p : mirrored.positions)
        {
            p.x = -p.x;
        }
        AddPart(part);
        AddPart(std::move(mirrored));
    }

    size_t Model::TriangleCount() const
    {
        size_t count = 0;
        for (const Part& part : m_parts)
        {
            count += part.faces.size();
        }
        return count;
    }

    std::string Model::ObjText() const
    {
        std::string out;
        AppendFormat(out, "# %s: %s\n", m_name.c_str(), m_description.c_str());
        out += "# Generated by tools/ModelGen; change the generator, not this file.\n";
        out += "# Faces wind counter-clockwise seen from outside; normals are flat, one per face.\n";
        AppendFormat(out, "mtllib %s.mtl\n", m_name.c_str());

        // OBJ indices start at 1 and run across the whole file, so each part's local corner
        // indices are offset by the count of positions written before it.
        uint32_t positionBase = 1;
        uint32_t normalBase = 1;
        for (const Part& part : m_parts)
        {
            AppendFormat(out, "o %s\n", part.name.c_str());
            for (const glm::vec3& p : part.positions)
            {
                AppendFormat(out, "v %.5f %.5f %.5f\n", p.x, p.y, p.z);
            }

            // Flat normals, shared by faces of the part that point the same way.
            std::map<std::tuple<float, float, float>, uint32_t> normalIndex;
            std::vector<uint32_t> faceNormal(part.faces.size());
            for (size_t i = 0; i < part.faces.size(); ++i)
            {
                // The normal is rounded to the four printed decimals and used as the map key, so
                // faces whose directions agree to that precision share one "vn" line.
                glm::vec3 n = RoundTo(glm::normalize(FaceCross(part, part.faces[i])), 1e4);
                auto key = std::make_tuple(n.x, n.y, n.z);
                auto it = normalIndex.find(key);
                if (it == normalIndex.end())
                {
                    // The index is computed before emplace inserts, so a part's first normal gets
                    // normalBase, the next normalBase + 1, and so on.
                    it = normalIndex.emplace(key, normalBase + static_cast<uint32_t>(normalIndex.size())).first;
                    AppendFormat(out, "vn %.4f %.4f %.4f\n", n.x, n.y, n.z);
                }
                faceNormal[i] = it->second;
            }

            // Faces are written grouped by material, in material order, and a "usemtl" line
            // appears only for materials the part uses. A part's face order in the file can
            // therefore differ from its face list.
            for (uint32_t m = 0; m < m_materials.size(); ++m)
            {
                bool used = false;
                for (size_t i = 0; i < part.faces.size(); ++i)
                {
                    const Face& f = part.faces[i];
                    if (f.material != m)
                    {
                        continue;
                    }
                    if (!used)
                    {
                        AppendFormat(out, "usemtl %s\n", m_materials[m].name.c_str());
                        used = true;
                    }
                    AppendFormat(out, "f %u//%u %u//%u %u//%u\n", positionBase + f.a, faceNormal[i],
                                 positionBase + f.b, faceNormal[i], positionBase + f.c, faceNormal[i]);
                }
            }
            positionBase += static_cast<uint32_t>(part.positions.size());
            normalBase += static_cast<uint32_t>(normalIndex.size());
        }
        return out;
    }

    std::string Model::MtlText() const
    {
        std::string out;
        AppendFormat(out, "# Materials of %s: diffuse colours only.\n", m_name.c_str());
        out += "# Generated by tools/ModelGen; change the generator, not this file.\n";
        for (const Material& m : m_materials)
        {
            // Rounded to three decimals to match the printed "%.3f".
            glm::vec3 kd = RoundTo(m.diffuse, 1e3);
            AppendFormat(out, "\nnewmtl %s\nKd %.3f %.3f %.3f\n", m.name.c_str(), kd.x, kd.y, kd.z);
        }
        return out;
    }

    // ---- Rings ----

    Ring EllipseZ(int sides, float z, float rx, float ry, float cx, float cy, float phase)
    {
        Ring ring;
        for (int i = 0; i < sides; ++i)
        {
            // Corners are spaced evenly at 2π/sides. With phase 0 and 4 sides, the ring is (rx,
            // 0), (0, ry), (−rx, 0), (0, −ry) around (cx, cy).
            float t = phase + 2.0f * Pi * static_cast<float>(i) / static_cast<float>(sides);
            ring.emplace_back(cx + rx * std::cos(t), cy + ry * std::sin(t), z);
        }
        return ring;
    }

    Ring EllipseY(int sides, float y, float rx, float rz, float cx, float cz, float phase)
    {
        Ring ring;
        for (int i = 0; i < sides; ++i)
        {
            float t = phase + 2.0f * Pi * static_cast<float>(i) / static_cast<float>(sides);
            ring.emplace_back(cx + rx * std::cos(t), y, cz + rz * std::sin(t));
        }
        return ring;
    }

    Ring EllipseX(int sides, float x, float ry, float rz, float cy, float cz, float phase)
    {
        Ring ring;
        for (int i = 0; i < sides; ++i)
        {
            float t = phase + 2.0f * Pi * static_cast<float>(i) / static_cast<float>(sides);
            ring.emplace_back(x, cy + ry * std::cos(t), cz + rz * std::sin(t));
        }
        return ring;
    }

    namespace
    {
        // Outline of a rectangle with cut corners, counter-clockwise in (u, v).
        std::vector<glm::vec2> ChamferedRect(float halfU, float halfV, float chamfer)
        {
            // A chamfer of zero or less gives the four plain corners. Otherwise each corner is
            // replaced by two points, chamfer away along its edges, for eight in all, starting on
            // the +u side.
            if (chamfer <= 0.0f)
            {
                return {{halfU, -halfV}, {halfU, halfV}, {-halfU, halfV}, {-halfU, -halfV}};
            }
            return {{halfU, -halfV + chamfer}, {halfU, halfV - chamfer}, {halfU - chamfer, halfV},
                    {-halfU + chamfer, halfV}, {-halfU, halfV - chamfer}, {-halfU, -halfV + chamfer},
                    {-halfU + chamfer, -halfV}, {halfU - chamfer, -halfV}};
        }
    }

    Ring RectZ(float z, float halfX, float halfY, float cx, float cy, float chamfer)
    {
        Ring ring;
        for (const glm::vec2& uv : ChamferedRect(halfX, halfY, chamfer))
        {
            // u maps to x and v to y, in the plane at height z.
            ring.emplace_back(cx + uv.x, cy + uv.y, z);
        }
        return ring;
    }

    Ring RectY(float y, float halfX, float halfZ, float cx, float cz, float chamfer)
    {
        Ring ring;
        for (const glm::vec2& uv : ChamferedRect(halfX, halfZ, chamfer))
        {
            // u maps to x and v to z, in the plane at height y.
            ring.emplace_back(cx + uv.x, y, cz + uv.y);
        }
        return ring;
    }

    Ring OutlineXZ(const std::vector<glm::vec2>& uv, float y)
    {
        Ring ring;
        for (const glm::vec2& p : uv)
        {
            ring.emplace_back(p.x, y, p.y);
        }
        return ring;
    }

    Ring OutlineZY(const std::vector<glm::vec2>& uv, float x)
    {
        Ring ring;
        for (const glm::vec2& p : uv)
        {
            ring.emplace_back(x, p.y, p.x);
        }
        return ring;
    }

    Ring Offset(Ring ring, const glm::vec3& by)
    {
        for (glm::vec3& p : ring)
        {
            p += by;
        }
        return ring;
    }

    // ---- Parts ----

    Part Loft(const std::string& name, const std::vector<Ring>& rings, const BandMaterial& bandMaterial,
              uint32_t capMaterial, bool closedLoop)
    {
        Part part;
        part.name = name;
        // first[k] is the index of ring k's first corner in positions; all rings are stored back
        // to back.
        std::vector<uint32_t> first;
        for (const Ring& ring : rings)
        {
            first.push_back(static_cast<uint32_t>(part.positions.size()));
            part.positions.insert(part.positions.end(), ring.begin(), ring.end());
        }

        const int ringCount = static_cast<int>(rings.size());
        // An open loft of n rings has n − 1 bands. A closed loop adds the band from the last ring
        // back to the first, through the modulo below.
        const int bands = closedLoop ? ringCount : ringCount - 1;
        for (int band = 0; band < bands; ++band)
        {
            const int i = band;
            const int j = (band + 1) % ringCount;
            const uint32_t sizeA = static_cast<uint32_t>(rings[i].size());
            const uint32_t sizeB = static_cast<uint32_t>(rings[j].size());
            // Rings of equal size give quads. When one ring is a single point, the other ring's
            // size is used and the band becomes a fan to that tip.
            const uint32_t sides = sizeA > sizeB ? sizeA : sizeB;
            for (uint32_t s = 0; s < sides; ++s)
            {
                // t wraps so that the last side joins a ring's last corner to its first.
                const uint32_t t = (s + 1) % sides;
                const uint32_t material = bandMaterial(band, static_cast<int>(s));
                if (sizeA == 1)
                {
                    part.faces.push_back({first[i], first[j] + t, first[j] + s, material});
                }
                else if (sizeB == 1)
                {
                    part.faces.push_back({first[i] + s, first[i] + t, first[j], material});
                }
                else
                {
                    // Each quad splits along the diagonal from corner s of ring i to corner t of
                    // ring j into two triangles with the same turning.
                    part.faces.push_back({first[i] + s, first[i] + t, first[j] + t, material});
                    part.faces.push_back({first[i] + s, first[j] + t, first[j] + s, material});
                }
            }
        }

        if (!closedLoop)
        {
            const uint32_t sizeFirst = static_cast<uint32_t>(rings.front().size());
            // Caps fan from each end ring's first corner, so a ring of k corners gives k − 2
            // triangles and a single-point tip gives none. The two ends use opposite corner orders
            // because the bands leave the first ring and arrive at the last. Two 4-corner rings
            // make 8 band triangles and 4 cap triangles, a closed box.
            for (uint32_t s = 1; s + 1 < sizeFirst; ++s)
            {
                part.faces.push_back({first.front(), first.front() + s + 1, first.front() + s, capMaterial});
            }
            const uint32_t sizeLast = static_cast<uint32_t>(rings.back().size());
            for (uint32_t s = 1; s + 1 < sizeLast; ++s)
            {
                part.faces.push_back({first.back(), first.back() + s, first.back() + s + 1, capMaterial});
            }
        }
        return part;
    }

    Part Loft(const std::string& name, const std::vector<Ring>& rings, uint32_t material)
    {
        return Loft(name, rings, [material](int, int) { return material; }, material);
    }

    Part Slab(const std::string& name, const Ring& bottom, const glm::vec3& thickness, uint32_t material)
    {
        // Two copies of the outline, the second shifted by thickness, are lofted and capped at
        // both ends.
        return Loft(name, {bottom, Offset(bottom, thickness)}, material);
    }

    Part Icosphere(const std::string& name, int levels, uint32_t material)
    {
        Part part;
        part.name = name;
        // t is the golden ratio. The twelve points (0, ±1, ±t) and their cyclic permutations are
        // an icosahedron's corners, and each is normalised onto the unit sphere.
        const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
        const glm::vec3 corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                       {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
        for (const glm::vec3& c : corners)
        {
            part.positions.push_back(glm::normalize(c));
        }
        const uint32_t faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
        for (const auto& f : faces)
        {
            part.faces.push_back({f[0], f[1], f[2], material});
        }

        for (int level = 0; level < levels; ++level)
        {
            // Midpoints are keyed by the unordered corner pair, so the two faces that share an
            // edge reuse one new vertex and the mesh stays closed. The map starts empty each level
            // because every edge is new.
            std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
            auto midpoint = [&](uint32_t a, uint32_t b) {
                auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
                auto it = midpoints.find(key);
                if (it != midpoints.end())
                {
                    return it->second;
                }
                part.positions.push_back(glm::normalize(part.positions[a] + part.positions[b]));
                uint32_t index = static_cast<uint32_t>(part.positions.size() - 1);
                midpoints.emplace(key, index);
                return index;
            };
            std::vector<Face> finer;
            for (const Face& f : part.faces)
            {
                uint32_t ab = midpoint(f.a, f.b);
                uint32_t bc = midpoint(f.b, f.c);
                uint32_t ca = midpoint(f.c, f.a);
                // Each face becomes three corner triangles plus the middle one, all in the
                // parent's turning order. Level n has 20 × 4^n faces and 10 × 4^n + 2 vertices, so
                // level 3 has 1280 and 642.
                finer.push_back({f.a, ab, ca, material});
                finer.push_back({f.b, bc, ab, material});
                finer.push_back({f.c, ca, bc, material});
                finer.push_back({ab, bc, ca, material});
            }
            part.faces = std::move(finer);
        }
        return part;
    }

    Part RingTube(const std::string& name, int segments, float innerRadius, float outerRadius, float yLow,
                  float yHigh, uint32_t material, float phase)
    {
        std::vector<Ring> stations;
        for (int i = 0; i < segments; ++i)
        {
            // Station i sits at angle phase + 2πi/segments. Its four points run inner-low,
            // outer-low, outer-high, inner-high, a rectangle in the radial plane.
            float a = phase + 2.0f * Pi * static_cast<float>(i) / static_cast<float>(segments);
            glm::vec3 d(std::cos(a), 0.0f, std::sin(a));
            stations.push_back({d * innerRadius + glm::vec3(0, yLow, 0), d * outerRadius + glm::vec3(0, yLow, 0),
                                d * outerRadius + glm::vec3(0, yHigh, 0), d * innerRadius + glm::vec3(0, yHigh, 0)});
        }
        // The closed loop leaves no open end, so there are no caps: 16 segments give 16 bands of 4
        // quads, 128 triangles.
        return Loft(name, stations, [material](int, int) { return material; }, material, true);
    }

    Part RotateY(Part part, float radians)
    {
        const float c = std::cos(radians);
        const float s = std::sin(radians);
        for (glm::vec3& p : part.positions)
        {
            // Standard rotation about Y: π/2 takes (1, 0, 0) to (0, 0, −1). Rotation keeps the
            // winding, so the part needs no flip.
            p = glm::vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
        }
        return part;
    }
}
