/*
 * Renders preview images on the CPU into a float RGB buffer with a matching depth buffer. DrawMesh
 * projects each indexed triangle and culls back faces and triangles with a vertex behind the eye.
 * It flat-shades each triangle from its first vertex and fills pixels whose centres pass the edge
 * tests and the depth test. FillRect and Text paint 2D overlays without touching depth,
 * Downsampled box-filters a supersampled render, and BlitScaled composes images. WritePng converts
 * the colours to 8-bit.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_easy_font.h>

namespace Zorva::Preview
{
    namespace
    {
        const glm::vec3 LightDirection = glm::normalize(glm::vec3(-0.35f, 1.0f, 0.55f));
        constexpr float Ambient = 0.35f;
        constexpr float Diffuse = 0.70f;

        // Twice the signed area of triangle a, b, p; for example a=(0,0), b=(1,0), p=(0,1) gives
        // 1, so with y down a positive value means p lies clockwise of a→b on screen.
        float Edge(const glm::vec2& a, const glm::vec2& b, const glm::vec2& p)
        {
            return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        }
    }

    // Depth clears to 1.0, the far end of the [0,1] range DrawMesh writes, so the first fragment
    // at any pixel with depth below 1 passes.
    Image::Image(int width, int height, const glm::vec3& clear)
        : m_width(width), m_height(height), m_color(static_cast<size_t>(width * height), clear),
          m_depth(static_cast<size_t>(width * height), 1.0f)
    {
    }

    void Image::DrawMesh(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProjection)
    {
        const glm::mat4 mvp = viewProjection * model;
        // Trailing indices that do not make a full triangle are ignored; every index must be
        // within vertices.
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        {
            glm::vec2 screen[3];
            float depth[3];
            bool behind = false;
            for (int k = 0; k < 3; ++k)
            {
                const MeshVertex& v = mesh.vertices[mesh.indices[t + static_cast<size_t>(k)]];
                glm::vec4 clip = mvp * glm::vec4(v.position, 1.0f);
                // A vertex at or behind the eye drops the whole triangle instead of clipping it,
                // so triangles crossing the near plane vanish.
                if (clip.w <= 1e-4f)
                {
                    behind = true;
                    break;
                }
                glm::vec3 ndc = glm::vec3(clip) / clip.w;
                // Viewport with y pointing down, like the device's: an upright image.
                screen[k] = glm::vec2((ndc.x + 1.0f) * 0.5f * static_cast<float>(m_width),
                                      (1.0f - ndc.y) * 0.5f * static_cast<float>(m_height));
                // Maps NDC z from [-1,1] into [0,1] to match the depth clear.
                depth[k] = (ndc.z + 1.0f) * 0.5f;
            }
            if (behind)
            {
                continue;
            }
            // With y down, a positive area is a clockwise triangle on screen: the front face.
            const float area = Edge(screen[0], screen[1], screen[2]);
            // Zero area also lands here, which keeps the division by area below from dividing by
            // zero.
            if (area <= 0.0f)
            {
                continue;
            }

            const MeshVertex& first = mesh.vertices[mesh.indices[t]];
            // w = 0 drops translation, and with only rotation and uniform scale the direction
            // survives, so normalising below suffices; the first vertex's normal and colour shade
            // the whole face.
            const glm::vec3 worldNormal = glm::vec3(model * glm::vec4(first.normal, 0.0f));
            const float lengthSq = glm::dot(worldNormal, worldNormal);
            const float lambert = lengthSq > 0.0f ? std::max(0.0f, glm::dot(worldNormal / std::sqrt(lengthSq), LightDirection)) : 0.0f;
            // Facing the light fully gives 0.35 + 0.70 = 1.05 times the colour, clamped to 1.
            const glm::vec3 shaded = glm::min(first.color * (Ambient + Diffuse * lambert), glm::vec3(1.0f));

            // The bounding box is clamped to the image; a triangle wholly off one side gives min >
            // max and no pixels.
            const int minX = std::max(0, static_cast<int>(std::floor(std::min({screen[0].x, screen[1].x, screen[2].x}))));
            const int maxX = std::min(m_width - 1, static_cast<int>(std::ceil(std::max({screen[0].x, screen[1].x, screen[2].x}))));
            const int minY = std::max(0, static_cast<int>(std::floor(std::min({screen[0].y, screen[1].y, screen[2].y}))));
            const int maxY = std::min(m_height - 1, static_cast<int>(std::ceil(std::max({screen[0].y, screen[1].y, screen[2].y}))));
            for (int y = minY; y <= maxY; ++y)
            {
                for (int x = minX; x <= maxX; ++x)
                {
                    const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                    const float w0 = Edge(screen[1], screen[2], p);
                    const float w1 = Edge(screen[2], screen[0], p);
                    const float w2 = Edge(screen[0], screen[1], p);
                    if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f)
                    {
                        continue;
                    }
                    // The three edge values sum to area, so dividing gives barycentric weights for
                    // a screen-space linear depth; z below 0 lies nearer than the near plane and
                    // is rejected.
                    const float z = (w0 * depth[0] + w1 * depth[1] + w2 * depth[2]) / area;
                    const size_t i = static_cast<size_t>(y * m_width + x);
                    if (z >= 0.0f && z < m_depth[i])
                    {
                        m_depth[i] = z;
                        m_color[i] = shaded;
                    }
                }
            }
        }
    }

    void Image::FillRect(int x, int y, int w, int h, const glm::vec3& color)
    {
        // Clipped to the image; zero or negative w or h draws nothing.
        for (int j = std::max(0, y); j < std::min(m_height, y + h); ++j)
        {
            for (int i = std::max(0, x); i < std::min(m_width, x + w); ++i)
            {
                m_color[static_cast<size_t>(j * m_width + i)] = color;
            }
        }
    }

    void Image::Text(int x, int y, const std::string& text, const glm::vec3& color, int scale)
    {
        struct QuadVertex
        {
            float x, y, z;
            unsigned char rgba[4];
        };
        // stb_easy_font writes 4 vertices per quad, each 3 floats plus 4 colour bytes, which this
        // struct mirrors; the byte size passed bounds how much text fits.
        static QuadVertex buffer[4000];
        // stb_easy_font_print takes a non-const char pointer, hence the copy.
        std::string copy = text;
        const int quads = stb_easy_font_print(0.0f, 0.0f, copy.data(), nullptr, buffer, sizeof(buffer));
        for (int q = 0; q < quads; ++q)
        {
            // Vertices 0 and 2 are opposite corners; with scale 2 a quad from (1,0) to (2,1)
            // becomes FillRect(x+2, y, 2, 2).
            const QuadVertex& a = buffer[q * 4];
            const QuadVertex& c = buffer[q * 4 + 2];
            FillRect(x + static_cast<int>(a.x) * scale, y + static_cast<int>(a.y) * scale,
                     static_cast<int>(c.x - a.x) * scale, static_cast<int>(c.y - a.y) * scale, color);
        }
    }

    Image Image::Downsampled(int factor) const
    {
        // Integer division drops leftover edge rows and columns; factor must be positive. With
        // factor 2 each output pixel is the mean of a 2×2 block.
        Image out(m_width / factor, m_height / factor, glm::vec3(0.0f));
        for (int y = 0; y < out.m_height; ++y)
        {
            for (int x = 0; x < out.m_width; ++x)
            {
                glm::vec3 sum(0.0f);
                for (int j = 0; j < factor; ++j)
                {
                    for (int i = 0; i < factor; ++i)
                    {
                        sum += m_color[static_cast<size_t>((y * factor + j) * m_width + x * factor + i)];
                    }
                }
                out.m_color[static_cast<size_t>(y * out.m_width + x)] = sum / static_cast<float>(factor * factor);
            }
        }
        return out;
    }

    void Image::BlitScaled(int x, int y, int w, int h, Image& target, int tx, int ty, int factor) const
    {
        // Destination pixel i reads source column x + i / factor, so with factor 3 three columns
        // repeat each source pixel; any pair outside either image is skipped, and depth is not
        // copied.
        for (int j = 0; j < h * factor; ++j)
        {
            for (int i = 0; i < w * factor; ++i)
            {
                const int sx = x + i / factor;
                const int sy = y + j / factor;
                const int dx = tx + i;
                const int dy = ty + j;
                if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height || dx < 0 || dy < 0 || dx >= target.m_width ||
                    dy >= target.m_height)
                {
                    continue;
                }
                target.m_color[static_cast<size_t>(dy * target.m_width + dx)] = m_color[static_cast<size_t>(sy * m_width + sx)];
            }
        }
    }

    bool Image::WritePng(const std::string& path) const
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(m_width * m_height * 3));
        for (size_t i = 0; i < m_color.size(); ++i)
        {
            for (int c = 0; c < 3; ++c)
            {
                bytes[i * 3 + static_cast<size_t>(c)] =
                    static_cast<unsigned char>(std::lround(std::clamp(m_color[i][c], 0.0f, 1.0f) * 255.0f));
            }
        }
        // Rows are stored top-down, as PNG expects, with stride width × 3; true only when stb
        // reports success.
        return stbi_write_png(path.c_str(), m_width, m_height, 3, bytes.data(), m_width * 3) != 0;
    }
}
