#pragma once

#include "Container.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace Zorva
{
    // Fixed-capacity pool. Storage for TCapacity records is allocated once and never
    // moves, so handles and pointers registered elsewhere (physics bodies) stay valid.
    // Removal is deferred: Remove only marks the slot, FlushRemoved destroys the record.
    //
    // With assertions compiled out, misuse degrades safely instead of corrupting memory:
    // Add on a full pool returns an invalid handle, Remove through an invalid, out-of-range
    // or stale handle (slot not in use) does nothing, and Get of a slot not in use returns
    // an invalid handle.
    template <typename T, int TCapacity>
    class ArrayPool : public Container
    {
        static_assert(TCapacity > 0, "a pool needs at least one slot");

        struct Item
        {
            bool used;
            bool removed;
            alignas(T) unsigned char data[sizeof(T)];
        };

    public:
        class Iterator
        {
        public:
            Iterator(ArrayPool* pPool, int index) : m_pPool(pPool), m_index(index)
            {
                if (m_index != TCapacity && m_pPool->IsSkipped(m_index))
                    Advance();
            }

            Handle<T> operator*() const { return MakeHandle(m_index, m_pPool->Record(m_index)); }

            Iterator& operator++()
            {
                Advance();
                return *this;
            }

            bool operator!=(const Iterator& other) const { return m_index != other.m_index; }
            bool operator==(const Iterator& other) const { return m_index == other.m_index; }

        private:
            void Advance()
            {
                do
                    ++m_index;
                while (m_index != TCapacity && m_pPool->IsSkipped(m_index));
            }

            ArrayPool* m_pPool;
            int m_index;
        };

        ArrayPool()
        {
            m_pItems = static_cast<Item*>(std::malloc(sizeof(Item) * TCapacity));
            ZORVA_ASSERT(m_pItems != nullptr);
            if (m_pItems == nullptr)
                std::abort(); // nothing sensible can run without the pool's storage
            for (int i = 0; i < TCapacity; ++i)
            {
                m_pItems[i].used = false;
                m_pItems[i].removed = false;
            }
        }

        // Records still in use are not destroyed: the game never destroys a pool during play.
        ~ArrayPool() { std::free(m_pItems); }

        ArrayPool(const ArrayPool&) = delete;
        ArrayPool& operator=(const ArrayPool&) = delete;

        int Capacity() override { return TCapacity; }
        int Count() override { return m_count; }

        template <typename... TArgs>
        Handle<T> Add(TArgs&&... args)
        {
            ZORVA_ASSERT(m_count < TCapacity);
            int idx = -1;
            for (int i = 0; i < TCapacity; ++i)
            {
                if (!m_pItems[i].used && !m_pItems[i].removed)
                {
                    idx = i;
                    break;
                }
            }
            if (idx < 0)
            {
                ZORVA_ASSERT(false && "No more space left in container!");
                return Handle<T>();
            }

            ++m_count;
            Item& item = m_pItems[idx];
            item.used = true;
            // T() value-initialises: a record added with no arguments starts zero-filled.
            T* pRecord = ::new (static_cast<void*>(item.data)) T(std::forward<TArgs>(args)...);
            return MakeHandle(idx, pRecord);
        }

        void Remove(Handle<T>& handle)
        {
            T* ptr = GetPointer(handle);
            ZORVA_ASSERT(ptr != nullptr);
            int idx = GetIndex(handle);
            ZORVA_ASSERT(idx >= 0 && idx < TCapacity);
            if (ptr == nullptr || idx < 0 || idx >= TCapacity)
                return;

            handle = Handle<T>();
            // A stale copy of a freed slot must not mark it: the flush would then
            // destroy a record that does not exist.
            if (m_pItems[idx].used)
                m_pItems[idx].removed = true;
        }

        void FlushRemoved()
        {
            for (int i = 0; i < TCapacity; ++i)
            {
                Item& item = m_pItems[i];
                if (!item.removed)
                    continue;
                if (item.used)
                {
                    Record(i)->~T();
                    --m_count;
                }
                item.used = false;
                item.removed = false;
            }
        }

        Handle<T> Get(int idx)
        {
            ZORVA_ASSERT(idx < TCapacity);
            if (idx < 0 || idx >= TCapacity)
                return Handle<T>();
            ZORVA_ASSERT(m_pItems[idx].used);
            if (!m_pItems[idx].used)
                return Handle<T>();
            return MakeHandle(idx, Record(idx));
        }

        Iterator begin() { return Iterator(this, 0); }
        Iterator end() { return Iterator(this, TCapacity); }

    private:
        bool IsSkipped(int idx) const { return !m_pItems[idx].used || m_pItems[idx].removed; }
        T* Record(int idx) const { return std::launder(reinterpret_cast<T*>(m_pItems[idx].data)); }

        int m_count = 0;
        Item* m_pItems = nullptr;
    };
}
