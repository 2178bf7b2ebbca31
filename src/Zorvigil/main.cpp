#include "Engine/Framework/Application.h"
#include "Zorvigil/ApplicationScreen.h"

#include <cstdio>

int main(int, char**)
{
    // The console is the only log: keep its lines whole and in order even when piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    Zorva::ApplicationConfig config;
    config.title = "Zorvigil";
    config.dataPath = "../../../data";

    // Neither object is destroyed: the services live until the process ends.
    auto* application = new Zorva::Application(config);
    auto* screen = new Zorva::ApplicationScreen(application);
    application->SetScreen(screen);
    return application->Run();
}
