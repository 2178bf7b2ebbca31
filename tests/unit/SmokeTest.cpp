/*
 * Checks that the headless ImGui harness runs frames, and that an unclicked button reports no
 * press.
 */
#include "HeadlessImGui.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

TEST(Smoke, HeadlessImGuiRunsAFrame)
{
    Zorva::Test::HeadlessImGui ui;
    bool pressed = false;
    ui.Frames(2, [&] {
        ImGui::Begin("w");
        pressed |= ImGui::Button("b");
        ImGui::End();
    });
    EXPECT_FALSE(pressed);
}
