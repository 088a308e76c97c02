// The class registry: every class whose objects travel (ghosted objects, events, connections)
// registers a record with its name, group mask, class type and version. Both ends build the
// same list, sorted by name, so that a class travels as its index in it; the handshake compares
// the two lists' digests. An index outside the list is never constructed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace net {

enum class NetClassType : uint32_t { Object = 0, Connection = 1, Event = 2 };
inline constexpr uint32_t kNetClassTypeCount = 3;
// The game's group: the one group the kit's connections carry.
inline constexpr uint32_t kGameGroupMask = 1;

class NetClassRep;

// Base of every registered class.
class NetClassObject {
public:
    virtual ~NetClassObject() = default;
    virtual const NetClassRep* getClassRep() const = 0;
    const char* getClassName() const;
};

class NetClassRep {
public:
    NetClassRep(const char* name, uint32_t groupMask, NetClassType type, int32_t version);
    virtual ~NetClassRep();
    NetClassRep(const NetClassRep&) = delete;
    NetClassRep& operator=(const NetClassRep&) = delete;

    const std::string& getName() const { return m_Name; }
    uint32_t getGroupMask() const { return m_GroupMask; }
    NetClassType getType() const { return m_Type; }
    int32_t getVersion() const { return m_Version; }
    // Index among the game group's classes of this type.
    uint32_t getClassId() const;
    virtual NetClassObject* create() const = 0;

    // The game group's list.
    static uint32_t count(NetClassType type);
    // Bits that hold every index of the type (at least 1).
    static uint32_t idBits(NetClassType type);
    static const NetClassRep* find(NetClassType type, uint32_t id);
    static const NetClassRep* findByName(const std::string& name);
    // A digest of every name, type and version in the list: both ends must agree.
    static uint32_t digest();

private:
    static void Sort();
    std::string m_Name;
    uint32_t m_GroupMask;
    NetClassType m_Type;
    int32_t m_Version;
    mutable uint32_t m_Id = 0;
};

template <class T>
class NetClassRepInstance : public NetClassRep {
public:
    using NetClassRep::NetClassRep;
    NetClassObject* create() const override { return new T(); }
};

}  // namespace net

// In the class's declaration, and once in its source file.
#define NET_DECLARE_CLASS(T)                                   \
public:                                                        \
    static ::net::NetClassRepInstance<T> s_NetClassRep;        \
    const ::net::NetClassRep* getClassRep() const override { return &s_NetClassRep; }

#define NET_IMPLEMENT_CLASS(T, groupMask, type, version) \
    ::net::NetClassRepInstance<T> T::s_NetClassRep(#T, groupMask, type, version)
#define NET_IMPLEMENT_NETOBJECT(T) NET_IMPLEMENT_CLASS(T, ::net::kGameGroupMask, ::net::NetClassType::Object, 0)
#define NET_IMPLEMENT_NETEVENT(T) NET_IMPLEMENT_CLASS(T, ::net::kGameGroupMask, ::net::NetClassType::Event, 0)
#define NET_IMPLEMENT_NETCONNECTION(T) \
    NET_IMPLEMENT_CLASS(T, ::net::kGameGroupMask, ::net::NetClassType::Connection, 0)
