// libFuzzer target: any bytes as an OBJ model (and, after a line "#--mtl--", its MTL materials),
// loaded from a file exactly as the game loads one. The loader must return cleanly, and a mesh it
// uploads must only index vertices it has.
#include "Engine/Graphics/GraphicsDevice.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Engine/Loader.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Checks every upload instead of drawing it.
    class CheckingDevice final : public Zorva::GraphicsDevice
    {
    public:
        void SetWindow(Zorva::Window*) override {}
        bool Init() override { return true; }
        void Shutdown() override {}
        uint32_t CreateMesh(const Zorva::Vertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount) override
        {
            // A non-empty index list must be whole triangles and come with both arrays, or the
            // upload is refused with a trap.
            if (indexCount % 3 != 0 || (indexCount > 0 && (indices == nullptr || vertices == nullptr)))
                __builtin_trap();
            // Every index must name a vertex below vertexCount, so the mesh only points at
            // vertices it was given.
            for (uint32_t i = 0; i < indexCount; ++i)
                if (indices[i] >= vertexCount)
                    __builtin_trap();
            // Reading a field of every vertex lets the address sanitizer check vertexCount against
            // the real allocation; the sum only keeps the reads.
            float sum = 0.0f;
            for (uint32_t v = 0; v < vertexCount; ++v)
                sum += vertices[v].position.x + vertices[v].normal.y + vertices[v].color.z;
            (void)sum;
            return m_next++;
        }
        void BeginRender() override {}
        void Draw(const Zorva::RenderCommand&) override {}

    private:
        uint32_t m_next = 0;
    };

    // An empty input still makes an empty file, because fwrite is skipped when size is 0; a failed
    // open or short write traps.
    void WriteFile(const std::string& path, const char* data, size_t size)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            __builtin_trap();
        if (size > 0 && std::fwrite(data, 1, size, file) != size)
            __builtin_trap();
        std::fclose(file);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string dir = [] {
        // Named by process id, so parallel fuzzing processes never share model files.
        std::string path = "/tmp/zorva-model-fuzz-" + std::to_string(::getpid());
        ::mkdir(path.c_str(), 0700);
        return path;
    }();
    static CheckingDevice device;
    static Zorva::GraphicsEngine engine;
    // Device and engine live across inputs; the device is attached once, on the first call.
    static bool ready = [] {
        engine.SetDevice(&device);
        return true;
    }();
    (void)ready;

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string separator = "#--mtl--\n";
    // Split at the first separator: "v 0 0 0\n#--mtl--\nnewmtl a" gives obj "v 0 0 0\n" and mtl
    // "newmtl a"; with no separator the whole input is OBJ and MTL is empty.
    size_t split = input.find(separator);
    std::string obj = split == std::string::npos ? input : input.substr(0, split);
    std::string mtl = split == std::string::npos ? std::string() : input.substr(split + separator.size());
    WriteFile(dir + "/m.obj", obj.data(), obj.size());
    // Both files are rewritten each time, so an earlier input's materials never linger.
    WriteFile(dir + "/m.mtl", mtl.data(), mtl.size());

    Zorva::Loader loader(dir.c_str());
    uint32_t id = 0;
    loader.LoadModel("/m.obj", &engine, &id);
    return 0;
}
