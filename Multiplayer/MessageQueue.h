// A fixed ring of message slots, all allocated once: the raw messages that arrive between two
// frames wait here for the session to take them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class MessageQueue {
public:
    enum Error : int32_t {
        kNone = 0,
        kNoFreeSlot = 1,
        kAllocationFailed = 2,
        kTooLong = 3,
        kEmpty = 4,
    };

    // False (error 2) when the slots cannot be allocated.
    bool Init(size_t slotCount, size_t slotSize);
    // The new filled count, or -1 (error 3 for a message longer than a slot, 1 when every slot
    // is filled). A length of -1 means the slot size.
    int32_t Push(const uint8_t* bytes, int64_t length);
    // The next filled slot's bytes and length, freeing the slot (read them before the next
    // push); null with error 4 when nothing is queued.
    const uint8_t* Pop(size_t* length);

    size_t GetFilledCount() const { return m_Filled; }
    size_t GetSlotCount() const { return m_Slots.size(); }
    size_t GetSlotSize() const { return m_SlotSize; }
    int32_t GetLastError() const { return m_Error; }

private:
    struct Slot {
        bool filled = false;
        size_t length = 0;
        std::vector<uint8_t> buffer;
    };
    std::vector<Slot> m_Slots;
    size_t m_SlotSize = 0;
    size_t m_Write = 0;
    size_t m_Read = 0;  // where the oldest filled slot is looked for first
    size_t m_Filled = 0;
    int32_t m_Error = kNone;
};
