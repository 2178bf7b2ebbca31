#include "TowerSystem.h"

#include "Zorvigil/Game/GameWorld.h"
#include "Zorvigil/Resources.h"

#include "Engine/Application.h"
#include "Engine/Graphics/GraphicsEngine.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace Zorva
{
    namespace
    {
        constexpr float PulseRise = 2.0f;
        constexpr float PulseFall = 1.0f;
        constexpr float PulseLow = 0.3f;
    }

    TowerSystem::TowerSystem(Application* pApplication, GameWorld* pWorld, Resources* pResources)
        : System<Tower, 1000>(&pWorld->towers),
          m_pApplication(pApplication),
          m_pPhysics(pApplication->GetPhysicsEngine()),
          m_pWorld(pWorld),
          m_pResources(pResources)
    {
    }

    void TowerSystem::UpdateItem(float dt, Handle<Tower>& handle)
    {
        Tower& tower = *handle;
        TowerStats& s = tower.stats[0];

        // Nearest ship strictly inside the range; on equal distances the first in pool order.
        float best = s.range * s.range;
        bool found = false;
        glm::vec3 targetPos(0.0f);
        glm::vec3 targetVel(0.0f);
        for (Handle<Ship> ship : m_pWorld->ships)
        {
            glm::vec3 d = ship->transform.position - tower.transform.position;
            float distance2 = glm::dot(d, d);
            if (best > distance2)
            {
                best = distance2;
                targetPos = d;
                targetVel = ship->physics.GetVelocity();
                found = true;
            }
        }
        if (!found)
            return; // the cooldown only runs with a target

        s.cooldown -= dt;
        if (s.cooldown > 0.0f)
            return;

        if (m_pWorld->bullets.Count() == m_pWorld->bullets.Capacity())
        {
            // Full bullet pool: the shot waits (cooldown stays run down) until a slot frees.
            return;
        }
        Handle<Bullet> newBullet = m_pWorld->bullets.Add(m_pPhysics);
        if (!newBullet.IsValid())
            return;

        // The overshoot carries over; at most one shot per frame.
        s.cooldown += s.fireInterval;
        m_pWorld->shots += 1;

        // First-order lead: where the ship will be after the time a bullet needs to cover the
        // current distance, assuming straight motion.
        float t = glm::length(targetPos) / BulletSpeed;
        glm::vec3 lead = targetPos + targetVel * t;
        glm::vec3 velocity(0.0f);
        // A ship standing exactly on the gun gives no direction: keep the last aim and leave
        // the bullet where it is, touching the ship.
        if (glm::dot(lead, lead) > 0.0f)
        {
            tower.aim = glm::normalize(lead);
            velocity = glm::normalize(tower.aim) * BulletSpeed;
        }
        newBullet->Init(tower.transform.position, velocity, s.damage, tower.kind);
    }

    void TowerSystem::RenderItem(float dt, Handle<Tower>& handle)
    {
        Tower& tower = *handle;
        glm::vec4 color = tower.color;

        if (tower.selected)
        {
            if (tower.pulseRising)
            {
                tower.brightness += PulseRise * dt;
                if (tower.brightness >= 1.0f)
                    tower.pulseRising = false;
            }
            else
            {
                tower.brightness -= PulseFall * dt;
                if (PulseLow >= tower.brightness)
                    tower.pulseRising = true;
            }
            color = color * glm::vec4(tower.brightness);
        }

        // About 98.4 % of the remaining turn per second, whatever the frame rate.
        float a = 1.0f - std::pow(std::cos(0.99f * glm::pi<float>() / 2.0f), dt);
        glm::quat goal = glm::quatLookAtRH(-tower.aim, glm::vec3(0.0f, 1.0f, 0.0f));
        tower.transform.rotation = glm::slerp(tower.transform.rotation, goal, a);

        const Camera& camera = m_pWorld->camera;
        GraphicsEngine* pGraphics = m_pApplication->GetGraphicsEngine();

        RenderCommand gun;
        gun.meshId = static_cast<uint32_t>(tower.meshId);
        gun.model = ModelMatrix(tower.transform);
        gun.view = camera.view;
        gun.projection = camera.projection;
        gun.color = color;
        pGraphics->Submit(gun);

        Transform baseTransform;
        baseTransform.position = tower.transform.position - glm::vec3(0.0f, 2.0f * tower.transform.scale.x, 0.0f);
        baseTransform.scale = tower.transform.scale;
        RenderCommand base;
        base.meshId = m_pResources->turretBaseModel;
        base.model = ModelMatrix(baseTransform);
        base.view = camera.view;
        base.projection = camera.projection;
        base.color = color;
        pGraphics->Submit(base);

        tower.color = glm::vec4(1.0f); // the tint lasts one frame
    }
}
