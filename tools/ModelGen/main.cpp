// ModelGen: writes the game's nine OBJ + MTL models.
//
//   ModelGen [output folder]     write the files (default: the repository's data/Models)
//   ModelGen --check [folder]    compare instead of writing; exit code 1 when a file differs or is missing
//
// The output depends only on this program: running it twice writes identical files.

#include "Models.h"

#include "Engine/Core/FileRead.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
    // Through the engine's reader, so --check on a FIFO or a device in the folder cannot hang.
    bool ReadFile(const std::string& path, std::string& out)
    {
        std::string why;
        const Zorva::FileRead read = Zorva::ReadFileLimited(
            path, path.ends_with(".mtl") ? Zorva::MaxMaterialFileBytes : Zorva::MaxModelFileBytes, out, why);
        if (read == Zorva::FileRead::Refused)
            std::printf("ModelGen: %s %s\n", path.c_str(), why.c_str());
        return read == Zorva::FileRead::Read;
    }

    bool WriteFile(const std::string& path, const std::string& text)
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        if (!file)
        {
            std::fprintf(stderr, "ModelGen: cannot write %s\n", path.c_str());
            return false;
        }
        return true;
    }
}

int main(int argc, char** argv)
{
    bool check = false;
    std::string folder = ZORVA_MODELS_DIR;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--check") == 0)
        {
            check = true;
        }
        else
        {
            folder = argv[i];
        }
    }

    bool ok = true;
    for (Zorva::ModelGen::ModelBuilder build : Zorva::ModelGen::AllModels())
    {
        const Zorva::ModelGen::Model model = build();
        if (!model.IsValid())
        {
            ok = false;
            continue;
        }
        const std::pair<std::string, std::string> files[2] = {{folder + "/" + model.Name() + ".obj", model.ObjText()},
                                                              {folder + "/" + model.Name() + ".mtl", model.MtlText()}};
        for (const auto& [path, text] : files)
        {
            if (check)
            {
                std::string existing;
                if (!ReadFile(path, existing) || existing != text)
                {
                    std::printf("ModelGen: %s is missing or out of date\n", path.c_str());
                    ok = false;
                }
            }
            else
            {
                ok = WriteFile(path, text) && ok;
            }
        }
        std::printf("%-20s %5zu triangles\n", model.Name().c_str(), model.TriangleCount());
    }
    return ok ? 0 : 1;
}
