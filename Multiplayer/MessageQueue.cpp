#include "Multiplayer/MessageQueue.h"

#include <cstring>
#include <new>

bool MessageQueue::Init(size_t slotCount, size_t slotSize) {
    m_Slots.clear();
    m_SlotSize = 0;
    m_Write = 0;
    m_Read = 0;
    m_Filled = 0;
    try {
        m_Slots.resize(slotCount);
        for (Slot& slot : m_Slots) slot.buffer.resize(slotSize);
    } catch (const std::bad_alloc&) {
        m_Slots.clear();
        m_Error = kAllocationFailed;
        return false;
    }
    m_SlotSize = slotSize;
    m_Error = kNone;
    return true;
}

int32_t MessageQueue::Push(const uint8_t* bytes, int64_t length) {
    const size_t size = length < 0 ? m_SlotSize : static_cast<size_t>(length);
    if (size > m_SlotSize || (size > 0 && !bytes)) {
        m_Error = kTooLong;
        return -1;
    }
    const size_t count = m_Slots.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t index = (m_Write + step) % count;
        Slot& slot = m_Slots[index];
        if (slot.filled) continue;
        if (size) std::memcpy(slot.buffer.data(), bytes, size);
        slot.filled = true;
        slot.length = size;
        m_Write = (index + 1) % count;
        return static_cast<int32_t>(++m_Filled);
    }
    m_Error = kNoFreeSlot;
    return -1;
}

const uint8_t* MessageQueue::Pop(size_t* length) {
    if (m_Filled == 0) {
        m_Error = kEmpty;
        return nullptr;
    }
    // Slots fill in ring order from the write cursor, so the oldest message is the first filled
    // slot from where the last pop ended (with the ring full, the write cursor's slot): the
    // scan stops there at once, and pops keep the order of arrival.
    const size_t count = m_Slots.size();
    for (size_t step = 0; step < count; ++step) {
        const size_t index = (m_Read + step) % count;
        Slot& slot = m_Slots[index];
        if (!slot.filled) continue;
        m_Read = (index + 1) % count;
        slot.filled = false;
        --m_Filled;
        if (length) *length = slot.length;
        return slot.buffer.data();
    }
    m_Error = kEmpty;
    return nullptr;
}
