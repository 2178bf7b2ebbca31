#pragma once

// The full-load frame shared by the frame benchmark and the allocation test: 5 000 ships,
// 10 000 bullets, 1 000 towers and 32 asteroids in an endless match, topped up between frames.

#include "MatchDriver.h"

#include "Zorvigil/Entities/MapGrid.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <glm/geometric.hpp>
#include <glm/gtc/random.hpp>

namespace Zorva::Test
{
    inline double CpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
    }

    class FullLoad
    {
    public:
        static constexpr float Dt = 1.0f / 60.0f;
        static constexpr int Ships = 5000;
        static constexpr int Bullets = 10000;
        static constexpr int Towers = 1000;

        FullLoad()
        {
            m_driver.Start(1, MatchLength::Endless, 255); // 8 portals, 32 asteroids, no boss
            m_driver.Audio().played.reserve(1 << 16);
            PlaceTowers();
            TopUp();
            // Settle one frame so every body has neighbours, flags and rings.
            m_driver.Step();
            TopUp();
        }

        GameWorld& World() { return m_driver.World(); }
        MatchDriver& Driver() { return m_driver; }

        // The frame as the screen runs it, with each phase timed: the per-frame work and one
        // fixed step, then drawing.
        // Not inlined, so that a profiler can count the frame alone (scripts/callgrind-frame.sh).
        __attribute__((noinline)) void Frame(double& step, double& render)
        {
            const double update = m_driver.UpdateMs();
            const double draw = m_driver.RenderMs();
            m_driver.Step();
            step += m_driver.UpdateMs() - update;
            render += m_driver.RenderMs() - draw;
        }

        // Back to full load and far from defeat.
        void TopUp()
        {
            // The recording audio double keeps every play; a frame's plays are not needed after it.
            m_driver.Audio().played.clear();
            World().lives = 1000000;
            World().FlushRemoved();
            while (World().ships.Count() < Ships)
                AddShip();
            while (World().bullets.Count() < Bullets)
                AddBullet();
        }

    private:
        // Towers on the free cells nearest the core, a third at each level.
        void PlaceTowers()
        {
            int placed = 0;
            for (int ring = 2; placed < Towers; ++ring)
            {
                for (int x = -ring; x <= ring && placed < Towers; ++x)
                {
                    for (int y = -ring; y <= ring && placed < Towers; ++y)
                    {
                        if (std::max(std::abs(x), std::abs(y)) != ring || !IsCellBuildable(World(), GridCell{x, y}))
                            continue;
                        Handle<Tower> tower = World().towers.Add();
                        int kind = placed % 2 == 0 ? TowerKind::Archer : TowerKind::Canon;
                        tower->Init(GridCell{x, y}, kind, static_cast<int>(kind == TowerKind::Archer ? 5 : 6));
                        for (int level = 1; level <= placed % 3; ++level)
                            tower->Upgrade();
                        ++placed;
                    }
                }
            }
        }

        // A ship somewhere along its route from one of the portals, flying at full speed.
        void AddShip()
        {
            Handle<Ship> ship = World().ships.Add(m_driver.App().GetPhysicsEngine());
            const Portal& portal = *World().portals.Get(std::rand() % World().portals.Count());
            ship->Init(portal.transform.position + glm::vec3(0.0f, -15.0f, 0.0f), 1, std::rand() % 3, 10, World().random);
            Steering& s = ship->steering;
            int leg = std::rand() % 3;
            float along = glm::linearRand(0.0f, 1.0f);
            glm::vec3 from = leg == 0 ? ship->transform.position : s.waypoints[leg - 1];
            glm::vec3 position = glm::mix(from, s.waypoints[leg], along);
            s.waypointIndex = leg;
            s.target = s.waypoints[leg];
            ship->transform.position = position;
            ship->physics.SetPosition(position);
            glm::vec3 toTarget = s.target - position;
            if (glm::dot(toTarget, toTarget) > 1.0f)
                ship->physics.SetVelocity(glm::normalize(toTarget) * s.maxSpeed);
        }

        // A bullet part-way through its flight from a tower towards a ship.
        void AddBullet()
        {
            const Tower& tower = *World().towers.Get(std::rand() % Towers);
            const Ship& ship = *World().ships.Get(std::rand() % Ships);
            glm::vec3 dir = ship.transform.position - tower.transform.position;
            dir = glm::dot(dir, dir) > 0.0f ? glm::normalize(dir) : glm::vec3(0.0f, 1.0f, 0.0f);
            float flown = glm::linearRand(0.0f, 1.0f);
            Handle<Bullet> bullet = World().bullets.Add(m_driver.App().GetPhysicsEngine());
            bullet->Init(tower.transform.position + dir * 1500.0f * flown, dir * 1500.0f,
                         tower.stats[0].damage, tower.kind);
            bullet->lifetime = 1.0f - flown;
        }

        MatchDriver m_driver;
    };

}
