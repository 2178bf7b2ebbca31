// The console line helper: tag and message on one line, one newline, the right stream.
#include "Engine/Core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
    // A null tag means the line has no "tag: " prefix; expected is the exact text, including its
    // single trailing newline.
    struct LogCase
    {
        const char* name;
        const char* tag;
        const char* message;
        const char* expected;
    };

    class LogLineTest : public testing::TestWithParam<LogCase>
    {
    };

    TEST_P(LogLineTest, WritesOneWholeLineToItsStreamOnly)
    {
        const LogCase& c = GetParam();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Passing the message through "%s" means any percent signs in it are printed, never read
        // as format directives.
        Zorva::Log(c.tag, "%s", c.message);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, c.expected);
        // Log writes to standard output only; the second half checks that LogError writes the same
        // text to standard error only.
        EXPECT_EQ(err, "");

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Zorva::LogError(c.tag, "%s", c.message);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.expected);
        EXPECT_EQ(out, "");
    }

    // The EndsInNewline case shows that a message already ending in a newline is not given a
    // second one.
    INSTANTIATE_TEST_SUITE_P(
        Lines, LogLineTest,
        testing::Values(LogCase{"Tagged", "Shader", "cannot read ./Scene.vert.spv", "Shader: cannot read ./Scene.vert.spv\n"},
                        LogCase{"Plain", nullptr, "Resized window. New size: 800 x 600", "Resized window. New size: 800 x 600\n"},
                        LogCase{"EndsInNewline", "TinyObjReader", "Cannot open file [x.obj]\n",
                                "TinyObjReader: Cannot open file [x.obj]\n"},
                        LogCase{"Empty", "Audio", "", "Audio: \n"},
                        LogCase{"PercentInArgument", "Vulkan", "100% of %s", "Vulkan: 100% of %s\n"}),
        [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

    TEST(LogTest, FormatsArgumentsLongerThanAnyFixedBuffer)
    {
        // 5000 characters overflow any small fixed buffer, so the whole line must still appear
        // intact, with "%%" printed as a single percent sign.
        const std::string longPath(5000, 'a');
        testing::internal::CaptureStdout();
        Zorva::Log("Model", "%s has %d faces (%.1f%%)", longPath.c_str(), 12, 50.0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Model: " + longPath + " has 12 faces (50.0%)\n");
    }
}
