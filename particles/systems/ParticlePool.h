// ParticlePool: the emitters' particle records in one growable array. The slots before the free
// count are dead, the slots from it to the end are alive, so the live particles are always one
// run at the end. Adding reuses the last dead slot; killing copies the first live record over
// the dying one, so a walk from the first live slot to the end never updates a record twice
// (the record moved into the dying slot was already passed). The array never shrinks: after the
// emission has reached its steady state no add allocates.
#pragma once

#include <cstddef>
#include <vector>

template <class Record>
class ParticlePool {
public:
    // The slot the record went to.
    size_t Add(const Record& record) {
        if (m_FreeCount == 0) {
            m_Records.push_back(record);
            return m_Records.size() - 1;
        }
        --m_FreeCount;
        m_Records[m_FreeCount] = record;
        return m_FreeCount;
    }

    // `index` must be a live slot (at least GetFirstLive()).
    void Kill(size_t index) {
        if (index != m_FreeCount) m_Records[index] = m_Records[m_FreeCount];
        ++m_FreeCount;
    }

    // Every record dead; the slots are kept for reuse.
    void KillAll() { m_FreeCount = m_Records.size(); }

    size_t GetLiveCount() const { return m_Records.size() - m_FreeCount; }
    size_t GetFirstLive() const { return m_FreeCount; }
    size_t GetSize() const { return m_Records.size(); }
    size_t GetCapacity() const { return m_Records.capacity(); }

    Record& operator[](size_t index) { return m_Records[index]; }
    const Record& operator[](size_t index) const { return m_Records[index]; }

private:
    std::vector<Record> m_Records;
    size_t m_FreeCount = 0;
};
