#pragma once

// The nine models of the game. Model units: the game's scales turn them into world sizes (ships x10, tower
// parts x30..54, gate x200, core x50, meteor x50..100), all seen from a camera about 1000 units away.

#include "Mesh.h"

#include <vector>

namespace Zorva::ModelGen
{
    // Ships: about 2 units long, nose on +Z, centred on the origin (their collision sphere has radius 1).
    Model BuildSpeederA(); // scout: slim yellow dart
    Model BuildSpeederB(); // normal: red twin-hull
    Model BuildCargoA();   // tank and boss: bulky freighter

    // Towers: the base stands on y = 0 and is 2 tall; each gun turns about the origin, barrel along +Z.
    Model BuildTurretBase();
    Model BuildTurretGun1(); // Archer: long thin barrel
    Model BuildTurretGun2(); // Canon: heavy short cannon

    Model BuildGate();    // portal: ring opening around (0, -0.075, 0), where ships appear
    Model BuildHangar();  // the core: round hangar, 1.2 across, standing on y = 0
    Model BuildMeteor();  // asteroid: rugged rock about 1.3 across, fixed seed

    using ModelBuilder = Model (*)();
    const std::vector<ModelBuilder>& AllModels();
}
