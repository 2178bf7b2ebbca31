// The command queue's timeline semaphore and pool recycling on a real Vulkan device without a window (Mesa's
// software driver does), plus the pure pieces of the Vulkan layer: adapter choice and the
// per-draw constants. Runs with the validation layer on.

#include "Platform/Vulkan/CommandQueue.h"
#include "Platform/Vulkan/VulkanDevice.h"
#include "Platform/Vulkan/VulkanGraphicsDevice.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "VulkanTestSupport.h"

#include <cstdlib>
#include <memory>

// Checks ChooseAdapter against a table of candidate lists and expected indices, checks that
// MakeDrawConstants packs the MVP, the model rows and the tint, then drives a CommandQueue on a
// real device. The fixture turns validation on, pins drivers and layers, creates the instance and
// device (skipping when there is none) and records the validation message count; teardown flushes,
// frees the gate semaphore, releases the queue and then the device, and expects no new messages.
// The queue tests hold a submission back with a timeline semaphore that the CPU signals, so they
// can observe pool reuse order and timeline values.
ZORVA_VULKAN_LEAK_SUPPRESSIONS

namespace
{
    using namespace Zorva;

    // ---------------------------------------------------------------------------------------
    // Adapter choice
    // ---------------------------------------------------------------------------------------

    constexpr VkDeviceSize GiB = 1ull << 30;

    // expected is the index into candidates that ChooseAdapter should return, or -1 when no
    // candidate may be chosen.
    struct AdapterCase
    {
        const char* name;
        std::vector<AdapterCandidate> candidates;
        int expected;
    };

    TEST(VulkanAdapterChoice, PicksAsTheRulesSay)
    {
        const AdapterCandidate integrated{VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, 2 * GiB, true};
        const AdapterCandidate discrete{VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 8 * GiB, true};
        // software has the largest heap, 64 GiB, so its losing to the 2 GiB integrated device
        // shows that device type outranks heap size.
        const AdapterCandidate software{VK_PHYSICAL_DEVICE_TYPE_CPU, 64 * GiB, true};
        // broken differs from the others only in its last field, and at 16 GiB it would win on
        // heap size alone; the cases expect it never to be picked.
        const AdapterCandidate broken{VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16 * GiB, false};
        const AdapterCase cases[] = {
            {"no devices", {}, -1},
            {"largest device-local heap wins", {integrated, discrete}, 1},
            {"a CPU device loses to any hardware one, however large", {software, integrated}, 1},
            {"ties keep the first", {integrated, integrated}, 0},
            {"only a CPU device: it is used", {software}, 0},
            {"unusable devices are never chosen", {broken, integrated}, 1},
            {"unusable hardware and a usable CPU device: the CPU device", {broken, software}, 1},
            {"nothing usable", {broken}, -1},
        };
        // Streaming c.name makes a failure report which rule broke.
        for (const AdapterCase& c : cases)
            EXPECT_EQ(ChooseAdapter(c.candidates), c.expected) << c.name;
    }

    // ---------------------------------------------------------------------------------------
    // Per-draw constants
    // ---------------------------------------------------------------------------------------

    TEST(VulkanDrawConstants, CarryMvpModelRowsAndTint)
    {
        RenderCommand command;
        // Translation, rotation and a non-uniform scale give a matrix with no symmetry, so a
        // swapped row and column or a wrong multiplication order shows up.
        command.model = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(3, 4, 5)), 0.7f,
                                               glm::vec3(0, 1, 0)),
                                   glm::vec3(2, 3, 4));
        command.view = glm::lookAt(glm::vec3(0, 900, 450), glm::vec3(0), glm::vec3(0, 1, 0));
        command.projection = glm::perspective(0.8f, 1.5f, 1.0f, 5000.0f);
        command.color = glm::vec4(0.25f, 0.5f, 0.75f, 1.0f);

        DrawConstants constants = MakeDrawConstants(command);
        glm::mat4 mvp = command.projection * command.view * command.model;
        // mvp is laid out column after column, so element column * 4 + row matches glm's
        // mvp[column][row]; index 13, for example, is column 3, row 1, the y translation.
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                EXPECT_FLOAT_EQ(constants.mvp[column * 4 + row], mvp[column][row]) << column << ", " << row;
        // Row r of the model matrix dotted with (p, 1) gives world coordinate r.
        glm::vec4 p(1.5f, -2.0f, 0.5f, 1.0f);
        glm::vec4 world = command.model * p;
        for (int row = 0; row < 3; ++row)
        {
            // modelRows holds the first three rows of the model matrix, four floats each, with the
            // translation last; row 1 starts at index 4.
            const float* r = &constants.modelRows[row * 4];
            EXPECT_NEAR(r[0] * p.x + r[1] * p.y + r[2] * p.z + r[3], world[row], 1e-4f) << row;
        }
        // 0.25 and 1.0 are exact in binary floating point, so exact equality is expected here.
        EXPECT_EQ(constants.color[0], 0.25f);
        EXPECT_EQ(constants.color[3], 1.0f);
    }

    // ---------------------------------------------------------------------------------------
    // Command queue
    // ---------------------------------------------------------------------------------------

    class VulkanCommandQueueTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Set before the instance is created; the last test reads it back through
            // ValidationRequested.
            setenv("ZORVA_VALIDATION", "1", 1);
            Zorva::Test::PinVulkanDriversAndLayers();
            m_device = std::make_shared<VulkanDevice>();
            // If either step fails, the test is skipped and m_queue stays null, so TearDown does
            // not flush.
            if (!m_device->CreateInstance(nullptr, 0) || !m_device->CreateDevice(VK_NULL_HANDLE))
                GTEST_SKIP() << "no Vulkan device on this machine";
            m_queue = std::make_unique<CommandQueue>(m_device);
            // The baseline is taken after setup, so messages raised while creating the device do
            // not count against the test.
            m_validationBefore = ValidationMessageCount();
        }

        void TearDown() override
        {
            // Flush runs first so that no pending work still uses the gate semaphore or the
            // queue's pools when they are destroyed.
            if (m_queue)
                m_queue->Flush();
            if (m_gate)
                vkDestroySemaphore(m_device->GetDevice(), m_gate, nullptr);
            // The queue is released before the device it was built from.
            m_queue.reset();
            m_device.reset(); // the layer reports objects left on the device here
            EXPECT_EQ(ValidationMessageCount(), m_validationBefore);
        }

        // A timeline semaphore the test signals from the CPU, to hold a submission back.
        VkSemaphore Gate()
        {
            // The timeline type is chained through pNext; the zeroed structure leaves the initial
            // value at 0, so a wait for 1 blocks until Open.
            VkSemaphoreTypeCreateInfo typeInfo{};
            typeInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO;
            typeInfo.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
            VkSemaphoreCreateInfo info{};
            info.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
            info.pNext = &typeInfo;
            vkCreateSemaphore(m_device->GetDevice(), &info, nullptr, &m_gate);
            return m_gate;
        }

        void Open(VkSemaphore gate)
        {
            VkSemaphoreSignalInfo signal{};
            signal.sType = VK_STRUCTURE_TYPE_SEMAPHORE_SIGNAL_INFO;
            signal.semaphore = gate;
            // Raising the gate to 1 meets the waitValue of 1 that the tests give heldBack.
            signal.value = 1;
            vkSignalSemaphore(m_device->GetDevice(), &signal);
        }

        std::shared_ptr<VulkanDevice> m_device;
        std::unique_ptr<CommandQueue> m_queue;
        VkSemaphore m_gate = VK_NULL_HANDLE;
        uint32_t m_validationBefore = 0;
    };

    TEST_F(VulkanCommandQueueTest, FirstCommandBufferMakesAPoolAndAFinishedOneIsReused)
    {
        VkCommandBuffer first = m_queue->GetCommandBuffer();
        EXPECT_EQ(m_queue->GetCommandPoolCount(), 1u);
        // The timeline starts at 0, so the first submission gets value 1.
        uint64_t value = m_queue->Submit(first);
        EXPECT_EQ(value, 1u);
        m_queue->WaitForTimelineValue(value);

        // The earlier submission has finished, so its pool can be reset and handed back with the
        // same command buffer.
        VkCommandBuffer second = m_queue->GetCommandBuffer();
        EXPECT_EQ(m_queue->GetCommandPoolCount(), 1u);
        EXPECT_EQ(second, first) << "the command buffer travels with its pool";
        m_queue->Submit(second);
    }

    TEST_F(VulkanCommandQueueTest, PoolStillInUseIsNotResetAndTheOldestIsReusedFirst)
    {
        VkSemaphore gate = Gate();
        CommandQueue::SubmitSync heldBack;
        heldBack.wait = gate;
        heldBack.waitValue = 1;

        // The first submission waits on the closed gate, so its pool is still busy when the second
        // buffer is requested, which forces a second pool.
        VkCommandBuffer first = m_queue->GetCommandBuffer();
        uint64_t firstValue = m_queue->Submit(first, &heldBack);
        EXPECT_FALSE(m_queue->IsTimelineValueReached(firstValue));

        VkCommandBuffer second = m_queue->GetCommandBuffer();
        EXPECT_NE(second, first);
        EXPECT_EQ(m_queue->GetCommandPoolCount(), 2u);
        uint64_t secondValue = m_queue->Submit(second);
        // Each submission takes the next timeline value.
        EXPECT_EQ(secondValue, firstValue + 1);

        Open(gate);
        // Timeline values only rise, so reaching secondValue also means firstValue has been
        // reached.
        m_queue->WaitForTimelineValue(secondValue);
        EXPECT_TRUE(m_queue->IsTimelineValueReached(firstValue));

        // With both pools free, reuse follows submission order: the pool from firstValue comes
        // back first.
        EXPECT_EQ(m_queue->GetCommandBuffer(), first) << "oldest submission first";
        EXPECT_EQ(m_queue->GetCommandBuffer(), second);
        EXPECT_EQ(m_queue->GetCommandPoolCount(), 2u);
        m_queue->Submit(first);
        m_queue->Submit(second);
    }

    TEST_F(VulkanCommandQueueTest, FlushWithNothingSubmittedStillSignalsAndReturns)
    {
        // Trace: the timeline starts at 0; Flush signals 1, Signal returns 2, and the second Flush
        // signals 3, so 4 has never been signalled.
        EXPECT_TRUE(m_queue->IsTimelineValueReached(0));
        m_queue->Flush();
        EXPECT_TRUE(m_queue->IsTimelineValueReached(1));
        EXPECT_EQ(m_queue->Signal(), 2u);
        m_queue->Flush();
        EXPECT_TRUE(m_queue->IsTimelineValueReached(3));
        EXPECT_FALSE(m_queue->IsTimelineValueReached(4));
    }

    TEST_F(VulkanCommandQueueTest, WaitForAValueAlreadyReachedReturnsAtOnce)
    {
        // Waiting for 0, or for a value already passed, must return without blocking.
        m_queue->WaitForTimelineValue(0);
        m_queue->Flush();
        m_queue->WaitForTimelineValue(1);
        m_queue->WaitForTimelineValue(0);
        SUCCEED();
    }

    TEST_F(VulkanCommandQueueTest, FlushWaitsForWorkHeldBackOnTheGpu)
    {
        VkSemaphore gate = Gate();
        CommandQueue::SubmitSync heldBack;
        heldBack.wait = gate;
        heldBack.waitValue = 1;
        // The single submission is held back, so the Flush below must block until the gate opens
        // and the work completes.
        uint64_t value = m_queue->Submit(m_queue->GetCommandBuffer(), &heldBack);
        EXPECT_FALSE(m_queue->IsTimelineValueReached(value));
        Open(gate);
        m_queue->Flush();
        EXPECT_TRUE(m_queue->IsTimelineValueReached(value));
    }

    TEST_F(VulkanCommandQueueTest, ValidationMessagesAreCountedAndPrintedWithTheirPrefix)
    {
        if (!ValidationRequested())
            GTEST_SKIP();
        testing::internal::CaptureStderr();
        // A zero-sized buffer breaks a valid-usage rule the layer always checks.
        VkBufferCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
        info.size = 0;
        info.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
        VkBuffer buffer = VK_NULL_HANDLE;
        // The result is ignored; the test looks only at what the layer prints to stderr.
        vkCreateBuffer(m_device->GetDevice(), &info, nullptr, &buffer);
        std::string output = testing::internal::GetCapturedStderr();
        // The layer reports the error but does not block the call, so a buffer that was created
        // anyway is destroyed.
        if (buffer != VK_NULL_HANDLE)
            vkDestroyBuffer(m_device->GetDevice(), buffer, nullptr);
        // Empty stderr means no layer reported anything, so it is taken as not installed.
        if (output.empty())
            GTEST_SKIP() << "the validation layer is not installed";
        // rfind starting at position 0 tests whether the output begins with the prefix.
        EXPECT_EQ(output.rfind("Vulkan validation: ", 0), 0u) << output;
        EXPECT_GT(ValidationMessageCount(), m_validationBefore);
        // Moving the baseline up keeps TearDown from failing on the message this test caused on
        // purpose.
        m_validationBefore = ValidationMessageCount();
    }
}
