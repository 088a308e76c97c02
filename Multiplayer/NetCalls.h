// The remote procedure calls of the networked object: the catalogue of the 50 calls in their
// fixed order, with each call's argument types and direction, the encoding of every argument
// type, and one registered event class per call ("RPCEV_MultiplayerNetObject_" and the call's
// name), which carries the call's arguments to the destination object's copy on the other side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/NetEvent.h"
#include "platform/net/NetString.h"

namespace net {
class BitStream;
class NetClassRep;
}  // namespace net

// The declared argument types and their wire forms.
enum class NetArg : uint8_t {
    U8,      // 8 bits
    I32,     // 32 bits as held
    U32,     // 32 bits as held
    F32,     // the IEEE single's 32 bits
    String,  // the kit's string, at most 255 characters
    VecI16,  // an 8-bit count, then 16 bits each
    VecF32,  // an 8-bit count, then 32 bits each
    VecU32,  // an 8-bit count, then 32 bits each
};

// One argument's value, of the type its declaration names.
using NetArgValue = std::variant<uint8_t, int32_t, uint32_t, float, net::StringPtr, std::vector<int16_t>,
                                 std::vector<float>, std::vector<uint32_t>>;
using NetCallArgs = std::vector<NetArgValue>;

struct NetCallInfo {
    static constexpr size_t kMaxArgs = 8;
    const char* name;
    // To ghost: posted on the server's object, run on each client's ghost; to ghost parent:
    // posted on a client's ghost, run on the server's object.
    net::ObjectDirection direction;
    uint8_t argCount;
    std::array<NetArg, kMaxArgs> args;
};

inline constexpr size_t kNetCallCount = 50;
// The longest vector an argument carries (its count has 8 bits): longer ones are cut.
inline constexpr size_t kMaxVectorArg = 255;

// The call of catalogue index i (0 to 49), or null.
const NetCallInfo* GetNetCallInfo(size_t index);
// The catalogue index of the call's name, or -1.
int32_t FindNetCall(const std::string& name);
// Whether the values match the call's declared types, in number and kind.
bool NetCallArgsFit(size_t index, const NetCallArgs& args);
// A value of each declared type at its default (zero, empty): what a received event starts from.
NetCallArgs DefaultNetCallArgs(size_t index);

// Writes the arguments in declared order; false (nothing written) when they do not fit the call.
bool WriteNetCallArgs(size_t index, const NetCallArgs& args, net::BitStream& stream);
// Reads them back; false when the stream ran out (the stream is then failed) or the index is not
// a call. A vector or string is read only as far as its count and the stream allow.
bool ReadNetCallArgs(size_t index, net::BitStream& stream, NetCallArgs& out);

// The event of one call: its class is the call's registered class.
class NetCallEvent : public net::NetObjectEvent {
public:
    NetCallEvent(size_t index, net::NetObject* destination, NetCallArgs args);
    explicit NetCallEvent(size_t index);

    const net::NetClassRep* getClassRep() const override;
    size_t GetCallIndex() const { return m_Index; }
    const NetCallArgs& GetArgs() const { return m_Args; }

    void packArguments(net::BitStream* stream) override;
    void unpackArguments(net::BitStream* stream) override;
    // True when the arguments were read and the destination is a networked entity's object,
    // which hands the call to its entity.
    bool checkClass(net::NetObject* destination) const override;
    void processOn(net::NetObject* destination, net::NetConnection* connection) override;

    // The registered class of the call (its name "RPCEV_MultiplayerNetObject_" and the call's).
    static const net::NetClassRep* ClassOf(size_t index);

private:
    size_t m_Index;
    NetCallArgs m_Args;
    bool m_Read = false;
};
