#include "Engine/Framework/Application.h"
#include "Zorvigil/ApplicationScreen.h"

int main(int, char**)
{
    Zorva::ApplicationConfig config;
    config.title = "Zorvigil";
    config.dataPath = "../../../data";

    // Neither object is destroyed: the services live until the process ends.
    auto* application = new Zorva::Application(config);
    auto* screen = new Zorva::ApplicationScreen(application);
    application->SetScreen(screen);
    return application->Run();
}
