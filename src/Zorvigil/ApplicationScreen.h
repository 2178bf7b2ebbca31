#pragma once

#include "Engine/Framework/Screen.h"

namespace Zorva
{
    // Placeholder until the layers land.
    class ApplicationScreen : public Screen
    {
    public:
        explicit ApplicationScreen(Application* pApplication) : Screen(pApplication) {}

        bool Init() override { return true; }
        void Update(float) override {}
        void Render(float) override {}
        void Shutdown() override {}
    };
}
