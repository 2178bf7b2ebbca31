#include "BulletSystem.h"

#include "Zorvigil/Entities/CollisionCategory.h"
#include "Zorvigil/Entities/TowerKinds.h"
#include "Zorvigil/Entities/GameWorld.h"


#include <glm/geometric.hpp>

namespace Zorva
{
    void BulletSystem::UpdateItem(float dt, Handle<Bullet>& handle)
    {
        Bullet& bullet = *handle;
        bullet.transform.position = bullet.physics.GetPosition();
        bullet.lifetime -= dt;
        // Removal waits for the next flush, so a bullet removed here still sits in this
        // step's contact rings and its damage still reaches the ships it touched.
        if (bullet.lifetime <= 0.0f)
            m_context.pWorld->bullets.Remove(handle);
        else if (bullet.physics.HasCollision(CollisionCategory::Ship))
            m_context.pWorld->bullets.Remove(handle);
    }
}
