#pragma once

#include "Container.h"

#include <cstdint>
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
            Iterator(ArrayPool* pPool, int index) : m_pPool(pPool), m_index(pPool->NextLive(index)) {}

            Handle<T> operator*() const { return MakeHandle(m_index, m_pPool->Record(m_index)); }

            Iterator& operator++()
            {
                Advance();
                return *this;
            }

            bool operator!=(const Iterator& other) const { return m_index != other.m_index; }
            bool operator==(const Iterator& other) const { return m_index == other.m_index; }

        private:
            void Advance() { m_index = m_pPool->NextLive(m_index + 1); }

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
            // The first free slot (a removed record keeps its slot until the flush).
            int idx = -1;
            for (int word = 0; word < MarkWords; ++word)
            {
                if (~m_usedBits[word] != 0)
                {
                    idx = word * 64 + __builtin_ctzll(~m_usedBits[word]);
                    break;
                }
            }
            if (idx >= TCapacity)
                idx = -1;
            if (idx < 0)
            {
                ZORVA_ASSERT(false && "No more space left in container!");
                return Handle<T>();
            }

            return Construct(idx, std::forward<TArgs>(args)...);
        }

        // For pools that fill up in play (ships, bullets, towers): a full pool gives an invalid
        // handle without Add's assert, and the caller tries again in a later step.
        template <typename... TArgs>
        Handle<T> TryAdd(TArgs&&... args)
        {
            if (m_count == TCapacity)
                return Handle<T>();
            return Add(std::forward<TArgs>(args)...);
        }

        // Into a chosen free slot (a saved match puts every record back where it stood); an
        // invalid handle when idx is out of range or the slot is taken.
        template <typename... TArgs>
        Handle<T> AddAt(int idx, TArgs&&... args)
        {
            if (idx < 0 || idx >= TCapacity || m_pItems[idx].used)
                return Handle<T>();
            return Construct(idx, std::forward<TArgs>(args)...);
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
            {
                m_pItems[idx].removed = true;
                const int word = idx / 64;
                m_liveBits[word] &= ~(uint64_t(1) << (idx % 64));
                m_marked[word] |= uint64_t(1) << (idx % 64);
                if (word < m_firstMarkedWord)
                    m_firstMarkedWord = word;
                if (word > m_lastMarkedWord)
                    m_lastMarkedWord = word;
            }
        }

        // Destroys the marked records in slot order, visiting only the words of the mark bitmap
        // between the first and last marked. A destructor that marks a slot further on has it
        // destroyed in the same flush; one that marks a slot already passed leaves it for the next.
        void FlushRemoved()
        {
            int word = m_firstMarkedWord;
            m_firstMarkedWord = MarkWords;
            for (; word <= m_lastMarkedWord; ++word)
            {
                uint64_t passed = 0; // bits of this word handled in this flush
                while (uint64_t pending = m_marked[word] & ~passed)
                {
                    const int bit = __builtin_ctzll(pending);
                    const uint64_t mask = uint64_t(1) << bit;
                    passed |= (mask << 1) - 1; // marks at or below this slot wait for the next flush
                    m_marked[word] &= ~mask;
                    const int i = word * 64 + bit;
                    Item& item = m_pItems[i];
                    if (item.used)
                    {
                        Record(i)->~T();
                        --m_count;
                    }
                    item.used = false;
                    item.removed = false;
                    m_usedBits[word] &= ~mask;
                }
                if (m_marked[word] != 0 && word < m_firstMarkedWord)
                    m_firstMarkedWord = word;
            }
            // Words before the first still marked are clear; the last marked word is the
            // highest one left marked, if any.
            int last = -1;
            for (int w = m_lastMarkedWord; w >= m_firstMarkedWord && w >= 0; --w)
            {
                if (m_marked[w] != 0)
                {
                    last = w;
                    break;
                }
            }
            m_lastMarkedWord = last;
            if (last < 0)
                m_firstMarkedWord = MarkWords;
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
        // The first slot from idx on that is used and not removed, or TCapacity.
        int NextLive(int idx) const
        {
            if (idx >= TCapacity)
                return TCapacity;
            int word = idx / 64;
            uint64_t bits = m_liveBits[word] & (~uint64_t(0) << (idx % 64));
            while (bits == 0)
            {
                if (++word == MarkWords)
                    return TCapacity;
                bits = m_liveBits[word];
            }
            return word * 64 + __builtin_ctzll(bits);
        }
        T* Record(int idx) const { return std::launder(reinterpret_cast<T*>(m_pItems[idx].data)); }

        // A free slot idx takes a new record. T() value-initialises: a record added with no
        // arguments starts zero-filled.
        template <typename... TArgs>
        Handle<T> Construct(int idx, TArgs&&... args)
        {
            ++m_count;
            Item& item = m_pItems[idx];
            item.used = true;
            m_usedBits[idx / 64] |= uint64_t(1) << (idx % 64);
            m_liveBits[idx / 64] |= uint64_t(1) << (idx % 64);
            T* pRecord = ::new (static_cast<void*>(item.data)) T(std::forward<TArgs>(args)...);
            return MakeHandle(idx, pRecord);
        }

        static constexpr int MarkWords = (TCapacity + 63) / 64;

        int m_count = 0;
        Item* m_pItems = nullptr;
        // One bit per slot marked by Remove, and the range of words holding marks.
        uint64_t m_marked[MarkWords] = {};
        int m_firstMarkedWord = MarkWords;
        int m_lastMarkedWord = -1;
        // Slots in use (removed or not) and slots in use and not removed, one bit each, so that
        // iteration and Add skip empty slots without touching their records.
        uint64_t m_usedBits[MarkWords] = {};
        uint64_t m_liveBits[MarkWords] = {};
    };
}
