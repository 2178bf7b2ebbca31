#pragma once

#include "Engine/Core/System.h"
#include "MatchContext.h"
#include "Zorvigil/Entities/GameWorld.h"

namespace Zorva
{
    // A system over one of the world's pools, named by its member, with the match's context.
    template <typename T, int TCapacity, ArrayPool<T, TCapacity> GameWorld::*TPool>
    class MatchSystem : public System<T, TCapacity>
    {
    public:
        explicit MatchSystem(const MatchContext& context)
            : System<T, TCapacity>(&(context.pWorld->*TPool)), m_context(context)
        {
        }

    protected:
        MatchContext m_context;
    };
}
