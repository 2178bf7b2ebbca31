#pragma once

namespace Zorva
{
    class Application;

    // The one screen an application runs: owns the game's layers and their assets.
    class Screen
    {
    public:
        explicit Screen(Application* pApplication) : m_pApplication(pApplication) {}
        virtual ~Screen() = default;

        virtual bool Init() = 0;
        virtual void Update(float dt) = 0;
        virtual void Render(float dt) = 0;
        virtual void Shutdown() = 0;

        Application* GetApplication() const { return m_pApplication; }

    protected:
        Application* m_pApplication;
    };
}
