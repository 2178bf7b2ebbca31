#include "Engine/Application.h"
#include "Engine/Core/Log.h"
#include "Engine/Physics/PhysicsEngine.h"
#include "Platform/PlatformServices.h"
#include "Zorvigil/Screen/ApplicationScreen.h"
#include "Zorvigil/User/CommandLine.h"
#include "Zorvigil/User/GamePaths.h"
#include "Zorvigil/User/ReplayStore.h"
#include "Zorvigil/User/UserProfile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// A sanitizer build reports leaks at exit: what the Vulkan driver, its layers and the X libraries
// keep for the life of the process is not ours, so it is named and left out.
#include "Platform/Vulkan/VulkanLeakCheck.h"
ZORVA_VULKAN_LEAK_SUPPRESSIONS
#endif

#ifndef ZORVIGIL_VERSION
#define ZORVIGIL_VERSION "0.0.0"
#endif

int main(int argc, char** argv)
{
    // The console is the only log: keep its lines whole and in order even when piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
#if defined(__SANITIZE_ADDRESS__)
    Zorva::PinVulkanDriversAndLayers();
#endif

    const Zorva::CommandLineResult commandLine = Zorva::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!commandLine.error.empty())
    {
        Zorva::LogError("Zorvigil", "%s\n%s", commandLine.error.c_str(), Zorva::CommandLineUsage());
        return 2;
    }
    const Zorva::CommandLineOptions& options = commandLine.options;
    if (options.help)
    {
        Zorva::Log(nullptr, "%s", Zorva::CommandLineUsage());
        return 0;
    }
    if (options.version)
    {
        Zorva::Log(nullptr, "Zorvigil %s", ZORVIGIL_VERSION);
        return 0;
    }

    // A shared replay is checked before any window opens: a bad one costs one line, not a start.
    if (!options.replayPath.empty())
    {
        Zorva::Journal journal;
        std::string why;
        if (!Zorva::ReadReplay(options.replayPath, journal, why))
        {
            Zorva::LogError("Zorvigil", "cannot watch the replay %s: %s", options.replayPath.c_str(), why.c_str());
            return 1;
        }
    }

    // Everything the game reads is found from the executable's own place, never the working directory.
    const Zorva::GamePaths paths = Zorva::ResolveGamePaths(
        Zorva::ExecutableDir(argv[0]), options.dataDir, std::getenv("ZORVIGIL_DATA"), [](const std::string& path) {
            std::error_code error;
            return std::filesystem::is_directory(path, error);
        });
    // Said before any window opens, not as the first model that cannot be read.
    if (const std::string problem = Zorva::DataFolderProblem(paths, [](const std::string& path) {
            std::error_code error;
            return std::filesystem::is_directory(path, error);
        });
        !problem.empty())
    {
        Zorva::LogError("Zorvigil", "%s", problem.c_str());
        return 1;
    }

    // Neither the profile nor the objects below are destroyed: they live until the process ends.
    const std::string userDataDir = Zorva::UserDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    static Zorva::UserProfile* profile = new Zorva::UserProfile(Zorva::UserConfigDir(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
                                           userDataDir);
    profile->Load();
    const Zorva::UserSettings& settings = profile->GetSettings();

    Zorva::ApplicationConfig config;
    config.title = "Zorvigil";
    config.dataPath = paths.dataDir.c_str();
    config.shaderPath = paths.shaderDir.c_str();
    config.fullscreen = options.fullscreen >= 0 ? options.fullscreen == 1 : settings.fullscreen;
    config.vsync = options.vsync >= 0 ? options.vsync == 1 : settings.vsync;
    if (options.width > 0)
    {
        config.width = options.width;
        config.height = options.height;
    }
    config.mute = options.mute;
    config.uiScalePercent = settings.uiScalePercent;

    // Neither object is destroyed: the services live until the process ends. Held by statics, so
    // they stay reachable after main returns and a leak checker reports only real leaks.
    static Zorva::Application* application = new Zorva::Application(config, Zorva::CreatePlatformServices(config));
    // Each body's neighbour search writes only its own list, so the other cores can share them
    // without changing a result (the engine caps the workers).
    if (std::thread::hardware_concurrency() > 1)
        application->GetPhysicsEngine()->SetWorkerThreads(int(std::thread::hardware_concurrency()) - 1);
    static Zorva::ApplicationScreen* screen = new Zorva::ApplicationScreen(application);
    screen->SetUserProfile(profile);
    screen->GetGameLayer().SetJournalPath(options.recordPath);
    screen->SetReplayFolder(userDataDir.empty() ? std::string() : userDataDir + "/replays");
    if (!options.replayPath.empty())
        screen->WatchReplay(options.replayPath);
    // The running match is kept beside the records, to be continued after a quit or a crash.
    if (!userDataDir.empty())
        screen->GetGameLayer().SetSavedMatchPath(userDataDir + "/current.match");
    screen->GetOptionsLayer().ApplyVolumes();
    application->SetScreen(screen);
    return application->Run();
}
