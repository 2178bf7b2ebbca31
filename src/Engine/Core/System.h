#pragma once

#include "ArrayPool.h"

namespace Zorva
{
    // A system is driven twice per frame by its owner: pass 0 updates, pass 1 renders.
    class ISystem
    {
    public:
        virtual void Run(float dt, int pass) = 0;
    };

    // Runs one pool's visible records in ascending slot order. A record removed during the
    // update pass is skipped from then on, including by the render pass of the same frame.
    template <typename T, int TCapacity>
    class System : public ISystem
    {
    public:
        explicit System(ArrayPool<T, TCapacity>* pPool) : m_pPool(pPool) {}

        void Run(float dt, int pass) override
        {
            if (pass == 0)
            {
                BeginUpdate();
                for (Handle<T> item : *m_pPool)
                {
                    Handle<T> handle = item;
                    UpdateItem(dt, handle);
                }
                EndUpdate();
            }
            else if (pass == 1)
            {
                for (Handle<T> item : *m_pPool)
                {
                    Handle<T> handle = item;
                    RenderItem(dt, handle);
                }
            }
        }

        // Around the update pass, for what the records' updates share (a copy, a grid).
        virtual void BeginUpdate() {}
        virtual void EndUpdate() {}
        virtual void UpdateItem(float dt, Handle<T>& handle) = 0;
        virtual void RenderItem(float dt, Handle<T>& handle) = 0;

    protected:
        ArrayPool<T, TCapacity>* m_pPool;
    };
}
