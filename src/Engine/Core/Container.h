#pragma once

#include "Assert.h"

namespace Zorva
{
    // A slot of a pool: its index and the record stored there. No generation
    // counter, so a copy kept after its slot was freed and reused names the new occupant.
    template <typename T>
    class Handle
    {
    public:
        Handle() = default;
        Handle(int index, T* pData) : m_index(index), m_pData(pData) {}

        bool IsValid() const { return m_pData != nullptr; }
        int Index() const { return m_index; }

        T& operator*() const
        {
            ZORVA_ASSERT(m_pData != nullptr);
            return *m_pData;
        }

        T* operator->() const
        {
            ZORVA_ASSERT(m_pData != nullptr);
            return m_pData;
        }

    private:
        friend class Container;

        int m_index = -1;
        T* m_pData = nullptr;
    };

    // Abstract base of every fixed-capacity pool.
    class Container
    {
    public:
        virtual int Capacity() = 0;
        virtual int Count() = 0;

    protected:
        template <typename T>
        static int GetIndex(const Handle<T>& handle) { return handle.m_index; }

        template <typename T>
        static T* GetPointer(const Handle<T>& handle) { return handle.m_pData; }

        template <typename T>
        static Handle<T> MakeHandle(int index, T* pData) { return Handle<T>(index, pData); }
    };
}
