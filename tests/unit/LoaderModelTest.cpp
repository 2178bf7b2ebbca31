// OBJ loading into meshes: the path rule, triangulation, one vertex per face corner, material
// colours, the winding swap, and the failures a player can meet (missing, empty or too large files).
// Fixture files are written into a fresh temporary folder by each test.

#include "Engine/Core/FileRead.h"
#include "Engine/Graphics/GraphicsEngine.h"
#include "Engine/Loader.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    using namespace Zorva;
    namespace fs = std::filesystem;

    // Each test gets its own folder under the system temporary directory and a recording device
    // wired into the engine, so every mesh the loader uploads can be inspected afterwards.
    class LoaderModelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
            // The test name and process id in the folder name keep separate tests and concurrent
            // test processes from sharing fixture files.
            m_root = fs::temp_directory_path() / (std::string("zorva-loader-") + info->name() + "-" +
                                                  std::to_string(::getpid()));
            // Clears anything left behind by an earlier run with the same name and process id, so
            // a stale FIFO or link cannot change a result.
            fs::remove_all(m_root);
            // Load always prefixes "/Models/", so fixtures must live in this subfolder.
            fs::create_directories(m_root / "Models");
            // Without this the engine has no device, and LastMesh would have nothing to read.
            m_engine.SetDevice(&m_device);
        }

        // remove_all deletes a symlink itself rather than its target, so the link to /dev/zero is
        // removed without touching the device.
        void TearDown() override { fs::remove_all(m_root); }

        void Write(const std::string& relative, const std::string& text)
        {
            // The temporary stream is flushed and closed at the end of the statement, so the file
            // is complete before any Load reads it.
            std::ofstream(m_root / relative) << text;
        }

        // Loads "/Models/<name>" through a loader on the temporary data folder.
        bool Load(const std::string& name, uint32_t* id)
        {
            Loader loader(m_root.string().c_str());
            return loader.LoadModel(("/Models/" + name).c_str(), &m_engine, id);
        }

        // Precondition: at least one mesh has been recorded; back() on an empty vector is
        // undefined.
        const Zorva::Test::RecordedMesh& LastMesh() const { return m_device.meshes.back(); }

        fs::path m_root;
        Zorva::Test::RecordingGraphicsDevice m_device;
        GraphicsEngine m_engine;
    };

    // Only the Kd values matter here: they become the vertex colours of faces that use each
    // material.
    const char* Materials = "newmtl Red\nKd 1 0 0\nnewmtl Blue\nKd 0 0 1\n";

    TEST_F(LoaderModelTest, QuadBecomesTwoTrianglesWithCornersOfTheirOwnAndSwappedWinding)
    {
        // The reader splits a quad along its shorter diagonal: here 1-3, giving a fan from corner 1.
        Write("Models/quad.obj", "v 0 0 0\nv 2 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n");
        // Starting from 77 shows that Load really wrote the id; the first model of a fresh engine
        // gets 0.
        uint32_t id = 77;
        ASSERT_TRUE(Load("quad.obj", &id));
        EXPECT_EQ(id, 0u);

        const Zorva::Test::RecordedMesh& mesh = LastMesh();
        // Two triangles times three corners, with nothing shared even though file corners 1 and 3
        // appear twice.
        ASSERT_EQ(mesh.vertices.size(), 6u);
        // (1, 2, 3) and (1, 3, 4), each corner a vertex of its own.
        const glm::vec3 expected[6] = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(mesh.vertices[i].position, expected[i]) << i;
            EXPECT_EQ(mesh.vertices[i].normal, glm::vec3(0, 0, 1)) << i;
        }
        // Counter-clockwise in the file, clockwise for the device: second and third corners swap.
        EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 2, 1, 3, 5, 4}));
    }

    TEST_F(LoaderModelTest, FacesTakeTheirMaterialColourAndFacesWithoutOneAreWhite)
    {
        Write("Models/colours.mtl", Materials);
        Write("Models/colours.obj",
              "mtllib colours.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
              "f 1 2 3\nusemtl Red\nf 1 2 3\nusemtl Blue\nf 1 2 3\n");
        uint32_t id = 0;
        ASSERT_TRUE(Load("colours.obj", &id));
        const Zorva::Test::RecordedMesh& mesh = LastMesh();
        ASSERT_EQ(mesh.vertices.size(), 9u);
        // The first face comes before any usemtl line, so it has no material and stays white.
        const glm::vec3 colours[3] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 1}};
        for (int face = 0; face < 3; ++face)
            for (int corner = 0; corner < 3; ++corner)
                EXPECT_EQ(mesh.vertices[face * 3 + corner].color, colours[face]) << face;
    }

    TEST_F(LoaderModelTest, CornersWithoutNormalsGetZeroNormalsAndSharedCornersAreSplit)
    {
        Write("Models/bare.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 2 4 3\n");
        uint32_t id = 0;
        ASSERT_TRUE(Load("bare.obj", &id));
        const Zorva::Test::RecordedMesh& mesh = LastMesh();
        ASSERT_EQ(mesh.vertices.size(), 6u);
        for (const Vertex& vertex : mesh.vertices)
            EXPECT_EQ(vertex.normal, glm::vec3(0.0f));
        // File corners 2 and 3 are shared by both faces, yet each face has its own copies.
        EXPECT_EQ(mesh.vertices[1].position, mesh.vertices[3].position);
        // File corner 3 is the third corner of face 1 (vertex 2) and, since face 2 lists "2 4 3",
        // also its third corner (vertex 5).
        EXPECT_EQ(mesh.vertices[2].position, mesh.vertices[5].position);
    }

    TEST_F(LoaderModelTest, SeveralShapesMakeOneMeshWhoseTrianglesUseTheirOwnVertices)
    {
        Write("Models/two.obj",
              "o first\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
              "o second\nv 5 0 0\nv 6 0 0\nv 5 1 0\nf 4 5 6\n");
        uint32_t id = 0;
        ASSERT_TRUE(Load("two.obj", &id));
        // The two "o" objects are merged into a single uploaded mesh.
        EXPECT_EQ(m_device.meshes.size(), 1u);
        const Zorva::Test::RecordedMesh& mesh = LastMesh();
        ASSERT_EQ(mesh.indices.size(), 6u);
        // File order for the second triangle is (5,0,0), (6,0,0), (5,1,0); after the winding swap
        // indices 3 to 5 read (5,0,0), (5,1,0), (6,0,0).
        EXPECT_EQ(mesh.vertices[mesh.indices[3]].position, glm::vec3(5, 0, 0));
        EXPECT_EQ(mesh.vertices[mesh.indices[4]].position, glm::vec3(5, 1, 0));
        EXPECT_EQ(mesh.vertices[mesh.indices[5]].position, glm::vec3(6, 0, 0));
    }

    TEST_F(LoaderModelTest, MissingMaterialFileWarnsOnStandardOutputAndLoadsWhite)
    {
        Write("Models/lost.obj", "mtllib nowhere.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Red\nf 1 2 3\n");
        uint32_t id = 0;
        // A missing material file is only a warning, printed on standard output rather than
        // standard error.
        testing::internal::CaptureStdout();
        bool loaded = Load("lost.obj", &id);
        std::string output = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
        // rfind with position 0 only matches at the start, so this checks that the output begins
        // with the prefix.
        EXPECT_EQ(output.rfind("TinyObjReader: ", 0), 0u) << output;
        for (const Vertex& vertex : LastMesh().vertices)
            EXPECT_EQ(vertex.color, glm::vec3(1, 1, 1));
    }

    TEST_F(LoaderModelTest, ModelsGetConsecutiveIdsInLoadOrder)
    {
        Write("Models/a.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        uint32_t first = 0;
        uint32_t second = 0;
        ASSERT_TRUE(Load("a.obj", &first));
        ASSERT_TRUE(Load("a.obj", &second));
        // Loading the same file twice still creates two models, each with its own id.
        EXPECT_EQ(second, first + 1);
    }

    // What lies at a model's or material's name instead of a regular file.
    enum class Special
    {
        None,
        Fifo,          // would block the start for good if opened for reading
        Folder,
        LinkToDevZero, // would be read without end
        TooLarge,      // a valid model, then a sparse tail past the cap
    };

    // For the FIFO, folder and link cases the path must not exist yet; TooLarge instead extends a
    // file already written. ASSERT_EQ here returns only from this helper, not from the calling
    // test.
    void MakeSpecial(const fs::path& path, Special special)
    {
        switch (special)
        {
        case Special::None:
            break;
        case Special::Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Special::Folder:
            fs::create_directories(path);
            break;
        case Special::LinkToDevZero:
            fs::create_symlink("/dev/zero", path);
            break;
        case Special::TooLarge:
            // Grows the file to one byte past the cap; the valid model stays at the front and the
            // tail reads as zero bytes.
            fs::resize_file(path, MaxModelFileBytes + 1);
            break;
        }
    }

    struct FailureCase
    {
        const char* name;
        const char* file;     // written under Models/ unless null
        const char* contents;
        const char* message;  // start of the line on standard error
        Special special = Special::None;
    };

    TEST_F(LoaderModelTest, BrokenModelsFailWithOneLineAndLeaveTheIdAlone)
    {
        // An empty message prefix matches any output, so the bad-index case only checks for one
        // non-empty line ending in a newline.
        const FailureCase cases[] = {
            {"missing file", nullptr, nullptr, "TinyObjReader: "},
            {"no faces", "empty.obj", "# nothing here\n", "Model "},
            {"index beyond the vertices", "bad.obj", "v 0 0 0\nv 1 0 0\nf 1 2 9\n", ""},
            {"a FIFO", "fifo.obj", nullptr, "TinyObjReader: Cannot read file [", Special::Fifo},
            {"a folder", "folder.obj", nullptr, "TinyObjReader: Cannot read file [", Special::Folder},
            {"a link to /dev/zero", "zero.obj", nullptr, "TinyObjReader: Cannot read file [", Special::LinkToDevZero},
            {"past the size cap", "large.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "TinyObjReader: Cannot read file [",
             Special::TooLarge},
        };
        for (const FailureCase& c : cases)
        {
            std::string name = c.file ? c.file : "missing.obj";
            // The special cases carry no contents, so nothing exists at their path before
            // MakeSpecial; only TooLarge needs both steps.
            if (c.file && c.contents)
                Write(std::string("Models/") + c.file, c.contents);
            if (c.file)
                MakeSpecial(m_root / "Models" / c.file, c.special);
            // A value the loader would never assign, to prove that a failed load leaves the id
            // untouched.
            uint32_t id = 1234;
            // Meshes accumulate across cases in the shared fixture, so each case compares against
            // the count before it ran.
            size_t meshesBefore = m_device.meshes.size();
            testing::internal::CaptureStderr();
            bool loaded = Load(name, &id);
            std::string error = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(loaded) << c.name;
            EXPECT_EQ(id, 1234u) << c.name;
            EXPECT_EQ(m_device.meshes.size(), meshesBefore) << c.name;
            EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.name << ": " << error;
            EXPECT_FALSE(error.empty()) << c.name;
            EXPECT_EQ(error.back(), '\n') << c.name;
            if (c.special != Special::None)
            {
                // Only these cases also require the file name in the message.
                EXPECT_NE(error.find(name), std::string::npos) << c.name << ": the line names the file: " << error;
            }
        }
    }

    TEST_F(LoaderModelTest, AMaterialFileThatIsNotAFileLeavesTheFacesWhiteWithAWarning)
    {
        for (Special special : {Special::Fifo, Special::Folder, Special::LinkToDevZero})
        {
            // Removes the previous iteration's FIFO, folder or link, since mkfifo and
            // create_symlink both fail on an existing path.
            fs::remove_all(m_root / "Models" / "odd.mtl");
            MakeSpecial(m_root / "Models" / "odd.mtl", special);
            Write("Models/odd.obj", "mtllib odd.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Red\nf 1 2 3\n");
            uint32_t id = 0;
            testing::internal::CaptureStdout();
            const bool loaded = Load("odd.obj", &id);
            const std::string output = testing::internal::GetCapturedStdout();
            ASSERT_TRUE(loaded);
            // Unlike a broken model, a broken material file is a warning on standard output, and
            // the load still succeeds.
            EXPECT_EQ(output.rfind("TinyObjReader: Material file ", 0), 0u) << output;
            EXPECT_NE(output.find("odd.mtl"), std::string::npos) << output;
            for (const Vertex& vertex : LastMesh().vertices)
                EXPECT_EQ(vertex.color, glm::vec3(1, 1, 1));
        }
    }

    TEST_F(LoaderModelTest, ModelBeyondSixteenBitIndicesIsRefused)
    {
        // 21,846 triangles need 65,538 vertices of their own: one face too many.
        std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
        // 21,846 faces times 3 corners gives 65,538 vertices, three past the 65,535 limit.
        for (int face = 0; face < 21846; ++face)
            text += "f 1 2 3\n";
        Write("Models/huge.obj", text);
        uint32_t id = 5;
        testing::internal::CaptureStderr();
        bool loaded = Load("huge.obj", &id);
        std::string error = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded);
        EXPECT_EQ(id, 5u);
        EXPECT_TRUE(m_device.meshes.empty());
        // The refusal names the limit it hit.
        EXPECT_NE(error.find("65535"), std::string::npos) << error;

        // One face fewer fits exactly.
        text.resize(text.size() - std::string("f 1 2 3\n").size());
        Write("Models/huge.obj", text);
        EXPECT_TRUE(Load("huge.obj", &id));
        // 21,845 faces times 3 gives exactly 65,535 vertices.
        EXPECT_EQ(LastMesh().vertices.size(), 65535u);
        // The last triangle is 65532, 65533, 65534; the winding swap makes it 65532, 65534, 65533,
        // so the final index is 65533.
        EXPECT_EQ(LastMesh().indices.back(), 65533);
    }
}
