// The network object of a networked entity: carries the game's remote procedure calls for one
// Abstract. This first slice holds what the object framework touches: the dead flag, the linked
// entity and the identification fields.
#pragma once

#include <cstdint>

class Abstract;

class MultiplayerNetObject {
public:
    MultiplayerNetObject() = default;
    // Clears the entity's net-ghost link when this object ghosts a still living entity.
    virtual ~MultiplayerNetObject();
    MultiplayerNetObject(const MultiplayerNetObject&) = delete;
    MultiplayerNetObject& operator=(const MultiplayerNetObject&) = delete;

    void SetEntity(Abstract* entity) { m_Entity = entity; }
    Abstract* GetEntity() const { return m_Entity; }
    void SetStateByte(uint8_t state) { m_StateByte = state; }
    uint8_t GetStateByte() const { return m_StateByte; }

    // Set by the multiplayer code once the object is gone from the network; a dead object is
    // answered as none by Abstract::GetNetObject and Abstract::GetNetGhost.
    void SetDead(bool dead) { m_Dead = dead ? 1 : 0; }
    bool IsDead() const { return m_Dead != 0; }

    void SetIdentity(uint8_t kind, uint32_t id, uint32_t value, uint32_t serial) {
        m_Kind = kind;
        m_Id = id;
        m_Value = value;
        m_Serial = serial;
    }
    uint8_t GetKind() const { return m_Kind; }
    uint32_t GetId() const { return m_Id; }
    uint32_t GetValue() const { return m_Value; }
    uint32_t GetSerial() const { return m_Serial; }

    // State bits waiting to be sent to the clients (bit 2: the transform). The network code
    // sends and clears them.
    void SetMaskBits(uint32_t bits) { m_MaskBits |= bits; }
    void ClearMaskBits(uint32_t bits) { m_MaskBits &= ~bits; }
    uint32_t GetMaskBits() const { return m_MaskBits; }

private:
    uint8_t m_Dead = 0;
    Abstract* m_Entity = nullptr;
    uint8_t m_Kind = 0;
    uint32_t m_Id = 0;
    uint32_t m_Value = 0xFFFFFFFFu;  // -1
    uint32_t m_Serial = 0;
    uint8_t m_StateByte = 1;
    uint32_t m_MaskBits = 0;
};
