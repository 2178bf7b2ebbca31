/*
 * Draws the world's records straight from their stored transforms with the world's own camera. It
 * keeps no state of its own, so nothing here is blended between steps, turned, pulsed, tinted or
 * shaken. The command is shared as in the scene drawer: view and projection once, then mesh, model
 * and colour per draw.
 */
#include "SceneView.h"

#include "Zorvigil/Entities/GameWorld.h"
#include "Zorvigil/Entities/TowerKinds.h"

#include "Zorvigil/Entities/Resources.h"

#include "Engine/Graphics/GraphicsEngine.h"

#include <glm/geometric.hpp>

namespace Zorva
{
    void DrawFrozenWorld(GraphicsEngine* pGraphics, const Resources& resources, GameWorld& world)
    {
        RenderCommand command;
        // The world's camera as stored, with no shake offset added.
        command.view = world.camera.view;
        command.projection = world.camera.projection;
        auto draw = [&](uint32_t mesh, const glm::mat4& model, const glm::vec4& colour) {
            command.meshId = mesh;
            command.model = model;
            command.color = colour;
            pGraphics->Submit(command);
        };
        const glm::vec4 white(1.0f);

        for (Handle<Portal> portal : world.portals)
            draw(resources.gateModel, ModelMatrix(portal->transform), white);

        for (Handle<Bullet> bullet : world.bullets)
        {
            const glm::vec3 velocity = bullet->physics.GetVelocity();
            if (!(glm::dot(velocity, velocity) > 0.0f))
                continue;
            // This view draws every bullet not an archer's as a canon's.
            const TowerKindInfo& look =
                TowerKinds[bullet->sourceKind == TowerKind::Archer ? TowerKind::Archer : TowerKind::Canon];
            // The bullet's stored position, not a blend between its last two steps.
            glm::mat4 model = glm::translate(glm::mat4(1.0f), bullet->transform.position);
            model = model * glm::mat4_cast(glm::quatLookAtRH(glm::normalize(velocity), glm::vec3(0.0f, 1.0f, 0.0f)));
            model = glm::scale(model, look.bulletScale);
            model = glm::translate(model, glm::vec3(-1.0f));
            draw(pGraphics->GetPrimitiveMeshId(Primitive::Cube), model, look.bulletColour);
        }

        for (Handle<Tower> tower : world.towers)
        {
            // The tower's whole transform, its own rotation included, instead of a gun turn.
            draw(static_cast<uint32_t>(tower->meshId), ModelMatrix(tower->transform), white);
            Transform base;
            base.position = tower->transform.position - glm::vec3(0.0f, 2.0f * tower->transform.scale.x, 0.0f);
            base.scale = tower->transform.scale;
            draw(resources.turretBaseModel, ModelMatrix(base), white);
        }

        // Ships keep their stored rotation; no facing is derived from their velocity.
        for (Handle<Ship> ship : world.ships)
            draw(static_cast<uint32_t>(ship->meshId), ModelMatrix(ship->transform), white);

        for (Handle<Asteroid> asteroid : world.asteroids)
            draw(resources.meteorModel, ModelMatrix(asteroid->transform), white);

        draw(resources.hangarModel,
             glm::scale(glm::translate(glm::mat4(1.0f), world.core.transform.position), world.core.transform.scale),
             white);
    }
}
