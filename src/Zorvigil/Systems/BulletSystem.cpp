#include "BulletSystem.h"

#include "Zorvigil/Entities/CollisionCategory.h"
#include "Zorvigil/Entities/TowerKinds.h"
#include "Zorvigil/Entities/GameWorld.h"

#include "Engine/Graphics/GraphicsEngine.h"

#include <glm/geometric.hpp>

namespace Zorva
{
    void BulletSystem::UpdateItem(float dt, Handle<Bullet>& handle)
    {
        Bullet& bullet = *handle;
        bullet.transform.position = bullet.physics.GetPosition();
        bullet.lifetime -= dt;
        // Removal waits for the next flush, so a bullet removed here still sits in this
        // frame's contact rings and its damage still reaches the ships it touched.
        if (bullet.lifetime <= 0.0f)
            m_context.pWorld->bullets.Remove(handle);
        else if (bullet.physics.HasCollision(CollisionCategory::Ship))
            m_context.pWorld->bullets.Remove(handle);
    }

    void BulletSystem::RenderItem(float, Handle<Bullet>& handle)
    {
        Bullet& bullet = *handle;
        GraphicsEngine* pGraphics = m_context.pGraphics;

        RenderCommand command;
        command.meshId = pGraphics->GetPrimitiveMeshId(Primitive::Cube);
        command.view = m_context.pWorld->camera.view;
        command.projection = m_context.pWorld->camera.projection;

        const glm::vec3 position = bullet.transform.position;
        if (bullet.lastDrawnPosition == glm::vec3(0.0f))
            bullet.lastDrawnPosition = position;
        // Not moved since the last draw (always so in its first drawn frame): no direction.
        if (position == bullet.lastDrawnPosition)
            return;
        glm::vec3 dir = glm::normalize(position - bullet.lastDrawnPosition);
        bullet.lastDrawnPosition = position;

        // A bullet of no known kind is a white unit cube (the table's row for no kind).
        const TowerKindInfo* pKind = FindTowerKind(bullet.sourceKind);
        const TowerKindInfo& look = pKind ? *pKind : TowerKinds[TowerKind::None];
        const glm::vec4 color = look.bulletColour;
        const glm::vec3 boxScale = look.bulletScale;

        // The cube spans -1 ... 1; shifted to -2 ... 0 it has one corner at the bullet and
        // reaches 2 x sz ahead along the flight (the look-at turns local -Z onto dir).
        glm::mat4 model(1.0f);
        model = glm::translate(model, position);
        model = model * glm::mat4_cast(glm::quatLookAtRH(dir, glm::vec3(0.0f, 1.0f, 0.0f)));
        model = glm::scale(model, boxScale);
        model = glm::translate(model, glm::vec3(-1.0f));

        command.color = color;
        command.model = model;
        pGraphics->Submit(command);
    }
}
