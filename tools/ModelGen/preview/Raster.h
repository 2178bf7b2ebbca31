#pragma once

// A small CPU rasteriser for looking at the models before the GPU renderer exists. It draws meshes the way the
// game does: vertices expanded per face, indices (first, first + 2, first + 1), clockwise triangles on screen
// are front faces, everything else is culled; lit by one directional light plus ambient on the face normal.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Zorva::Preview
{
    struct MeshVertex
    {
        glm::vec3 position{0.0f};
        glm::vec3 normal{0.0f};
        glm::vec3 color{1.0f};
    };

    struct Mesh
    {
        std::vector<MeshVertex> vertices;
        std::vector<uint16_t> indices;
    };

    class Image
    {
    public:
        Image(int width, int height, const glm::vec3& clear);

        int Width() const { return m_width; }
        int Height() const { return m_height; }

        // Depth-tested draw over the whole image; `model` must be a rotation, uniform scale and translation.
        void DrawMesh(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProjection);
        void FillRect(int x, int y, int w, int h, const glm::vec3& color);
        // Text in stb_easy_font's built-in font, scaled up by `scale`.
        void Text(int x, int y, const std::string& text, const glm::vec3& color, int scale);
        // Box-filtered copy, `factor` times smaller.
        Image Downsampled(int factor) const;
        // Nearest-neighbour copy of the rectangle (x, y, w, h) into `target` at (tx, ty), `factor` times larger.
        void BlitScaled(int x, int y, int w, int h, Image& target, int tx, int ty, int factor) const;
        void Blit(Image& target, int tx, int ty) const { BlitScaled(0, 0, m_width, m_height, target, tx, ty, 1); }

        bool WritePng(const std::string& path) const;

    private:
        int m_width;
        int m_height;
        std::vector<glm::vec3> m_color;
        std::vector<float> m_depth;
    };
}
