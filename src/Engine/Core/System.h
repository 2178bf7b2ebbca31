#pragma once

#include "ArrayPool.h"

namespace Zorva
{
    // A system updates every record of one pool once per step of its owner. Drawing is not a
    // system's: the scene is drawn apart, from what the updates leave.
    class ISystem
    {
    public:
        virtual void Run(float dt) = 0;
    };

    // Runs one pool's visible records in ascending slot order. A record removed during the
    // pass is skipped from then on.
    template <typename T, int TCapacity>
    class System : public ISystem
    {
    public:
        explicit System(ArrayPool<T, TCapacity>* pPool) : m_pPool(pPool) {}

        void Run(float dt) override
        {
            BeginUpdate();
            for (Handle<T> item : *m_pPool)
            {
                Handle<T> handle = item;
                UpdateItem(dt, handle);
            }
            EndUpdate();
        }

        // Around the pass, for what the records' updates share (a copy, a grid).
        virtual void BeginUpdate() {}
        virtual void EndUpdate() {}
        virtual void UpdateItem(float dt, Handle<T>& handle) = 0;

    protected:
        ArrayPool<T, TCapacity>* m_pPool;
    };
}
