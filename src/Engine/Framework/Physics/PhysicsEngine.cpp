/*
 * Physics objects enrol in their engine's singly linked list for their lifetime: construction
 * pushes at the head and destruction unlinks. Update does nothing, and Query returns 0 hits.
 */
#include "PhysicsEngine.h"

// Placeholder so the engine links; the stepping lands with the physics work.
namespace Zorva
{
    PhysicsObject::PhysicsObject(PhysicsEngine* pEngine) : m_pEngine(pEngine) { pEngine->AddObject(this); }
    PhysicsObject::~PhysicsObject() { m_pEngine->RemoveObject(this); }

    void PhysicsEngine::AddObject(PhysicsObject* pObj)
    {
        pObj->m_pNext = m_pFirst;
        m_pFirst = pObj;
        ++m_objectCount;
    }

    void PhysicsEngine::RemoveObject(PhysicsObject* pObj)
    {
        // Walks the links themselves, so unlinking the head and a later node are the same
        // assignment. An object not in the list leaves the count unchanged.
        for (PhysicsObject** pp = &m_pFirst; *pp; pp = &(*pp)->m_pNext)
        {
            if (*pp == pObj)
            {
                *pp = pObj->m_pNext;
                --m_objectCount;
                return;
            }
        }
    }

    void PhysicsEngine::Update(float, int) {}

    int PhysicsEngine::Query(const glm::vec3&, float, int, PhysicsObject**, float*, uint32_t) { return 0; }
}
