#include "Engine/Framework/Application.h"
#include "Zorvigil/ApplicationScreen.h"

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer build reports leaks at exit: what the Vulkan driver, its layers and the X libraries
// keep for the life of the process is not ours, so it is named and left out.
#include "Engine/Framework/Graphics/Impl/Vulkan/VulkanLeakCheck.h"
ZORVA_VULKAN_LEAK_SUPPRESSIONS
#endif

int main(int, char**)
{
    // The console is the only log: keep its lines whole and in order even when piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#if defined(__SANITIZE_ADDRESS__)
    Zorva::PinVulkanDriversAndLayers();
#endif

    Zorva::ApplicationConfig config;
    config.title = "Zorvigil";
    config.dataPath = "../../../data";

    // Neither object is destroyed: the services live until the process ends. Held by statics, so
    // they stay reachable after main returns and a leak checker reports only real leaks.
    static Zorva::Application* application = new Zorva::Application(config);
    static Zorva::ApplicationScreen* screen = new Zorva::ApplicationScreen(application);
    application->SetScreen(screen);
    return application->Run();
}
