/*
 * Holds the table of network calls, checks their arguments and moves them to and from the bit
 * stream. A call's row index selects its direction, argument types, registered class and handler.
 * On the sending side a NetCallEvent is built with arguments that fit its row, and packArguments
 * writes them. On the receiving side the registered class creates an event with default arguments,
 * unpackArguments replaces them, checkClass turns away a failed read, and processOn hands the rest
 * to ReceiveCall. No type tags are written, so both ends must have identical rows in the same
 * order.
 */
#include "Multiplayer/NetCalls.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "Multiplayer/MultiplayerNetObject.h"
#include "platform/net/BitStream.h"
#include "platform/net/NetClass.h"

namespace {

using A = NetArg;
using D = net::ObjectDirection;

// In the order of the networked object's handlers: a call's index is its row.
const NetCallInfo kCatalogue[kNetCallCount] = {
    {"rpc4StateMatrix_SetStates", D::ToGhost, 3, {A::U8, A::VecI16, A::VecI16}},
    {"rpcAIBugWarriorBase_SetAnims", D::ToGhost, 2, {A::VecF32, A::VecU32}},
    {"rpcAIBugWarriorBase_ApplyDamage2Client", D::ToGhost, 5, {A::VecF32, A::F32, A::I32, A::I32, A::I32}},
    {"rpcAIBugWarriorBase_ApplyDamage2Server", D::ToGhostParent, 4, {A::VecF32, A::I32, A::I32, A::I32}},
    {"rpcAIPlayer_ApplyDamage2Client", D::ToGhost, 3, {A::F32, A::VecI16, A::I32}},
    {"rpcAIPlayer_ApplyDamage2Server", D::ToGhostParent, 3, {A::F32, A::VecI16, A::I32}},
    {"rpcAIPlayer_ApplyShieldDamage2Client", D::ToGhost, 3, {A::F32, A::VecI16, A::I32}},
    {"rpcAIPlayer_ApplyShieldDamage2Server", D::ToGhostParent, 3, {A::F32, A::VecI16, A::I32}},
    {"rpcAIEntityGeneric_ApplyDamage_S2C", D::ToGhost, 1, {A::F32}},
    {"rpcAIPlayerUpdateScores2Client", D::ToGhost, 8, {A::I32, A::I32, A::I32, A::I32, A::I32, A::I32, A::I32, A::I32}},
    {"rpcAIPlayerReincarnateOnServer", D::ToGhostParent, 1, {A::I32}},
    {"rpcAIPlayerReincarnateOnClient", D::ToGhost, 3, {A::F32, A::F32, A::F32}},
    {"rpcPlayerFireToClient", D::ToGhost, 2, {A::U8, A::U8}},
    {"rpcPlayerFireToServer", D::ToGhostParent, 2, {A::U8, A::U8}},
    {"rpcPlayerSwitchWeapon_C2S", D::ToGhostParent, 1, {A::U8}},
    {"rpcPlayerSwitchWeapon_S2C", D::ToGhost, 1, {A::U8}},
    {"rpcPlayerSwitchedTeam_C2S", D::ToGhostParent, 1, {A::U8}},
    {"rpcPlayerSwitchedTeam_S2C", D::ToGhost, 1, {A::U8}},
    {"rpcPlayerChat_C2S", D::ToGhostParent, 1, {A::String}},
    {"rpcPlayerChat_S2C", D::ToGhost, 1, {A::String}},
    {"rpcPlayerChatTEAM_C2S", D::ToGhostParent, 2, {A::U32, A::String}},
    {"rpcPlayerChatTEAM_S2C", D::ToGhost, 1, {A::String}},
    {"rpcPlayerHUDEffect_C2S", D::ToGhostParent, 3, {A::U8, A::U8, A::F32}},
    {"rpcPlayerHUDEffect_S2C", D::ToGhost, 3, {A::U8, A::U8, A::F32}},
    {"rpcGameOver", D::ToGhost, 1, {A::U8}},
    {"rpcClientFiredRocket", D::ToGhostParent, 4, {A::VecF32, A::VecF32, A::U32, A::U32}},
    {"rpcClientDeleteRocket", D::ToGhostParent, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcServerFiredRocket", D::ToGhost, 4, {A::VecF32, A::VecF32, A::U32, A::U32}},
    {"rpcServerDeleteRocket", D::ToGhost, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcClientFiredMissile", D::ToGhostParent, 4, {A::VecF32, A::VecF32, A::U32, A::U32}},
    {"rpcClientDeleteMissile", D::ToGhostParent, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcServerFiredMissile", D::ToGhost, 4, {A::VecF32, A::VecF32, A::U32, A::U32}},
    {"rpcServerDeleteMissile", D::ToGhost, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcClientFiredHandGrenade", D::ToGhostParent, 5, {A::VecF32, A::VecF32, A::F32, A::U32, A::U32}},
    {"rpcClientDeleteHandGrenade", D::ToGhostParent, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcServerFiredHandGrenade", D::ToGhost, 5, {A::VecF32, A::VecF32, A::F32, A::U32, A::U32}},
    {"rpcServerDeleteHandGrenade", D::ToGhost, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcClientFiredGrenadeLauncher", D::ToGhostParent, 4, {A::VecF32, A::VecF32, A::U32, A::U32}},
    {"rpcClientDeleteGrenadeLauncher", D::ToGhostParent, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcServerFiredGrenadeLauncher", D::ToGhost, 4, {A::VecF32, A::VecF32, A::U32, A::U32}},
    {"rpcServerDeleteGrenadeLauncher", D::ToGhost, 4, {A::VecF32, A::U32, A::U32, A::U32}},
    {"rpcPlayerPickedup_C2S", D::ToGhostParent, 2, {A::U8, A::U8}},
    {"rpcPlayerPickedup_S2C", D::ToGhost, 3, {A::U8, A::U8, A::U8}},
    {"rpcPlayerDroppedObjective_C2S", D::ToGhostParent, 1, {A::U8}},
    {"rpcPlayerDroppedObjective_S2C", D::ToGhost, 1, {A::U8}},
    {"rpcPlayerJoinedGame", D::ToGhost, 3, {A::I32, A::String, A::U8}},
    {"rpcPlayerLeftGame", D::ToGhost, 1, {A::I32}},
    {"rpcWeaponRespawn", D::ToGhost, 1, {A::I32}},
    {"rpcPickupRespawn", D::ToGhost, 1, {A::I32}},
    {"rpcPlayerEntered_S2C", D::ToGhost, 2, {A::U32, A::U32}},
};

// The registered class of one call: the receiving end makes the call's event through it.
class NetCallClassRep : public net::NetClassRep {
public:
    // Keeps the row index because create() takes no parameters: it is the only thing that tells
    // one call's class from another's.
    NetCallClassRep(size_t index, const std::string& name)
        : net::NetClassRep(name.c_str(), net::kGameGroupMask, net::NetClassType::Event, 0), m_Index(index) {}
    // The new event has no destination and holds default arguments until unpackArguments fills it
    // from the stream.
    net::NetClassObject* create() const override { return new NetCallEvent(m_Index); }

private:
    size_t m_Index;
};

// Made once, before main: both ends of a connection register the same 50 classes.
const std::vector<std::unique_ptr<NetCallClassRep>>& CallClasses() {
    // A function-local static is built on first use, so a caller in another file's static
    // initialisation still finds the classes complete.
    static const std::vector<std::unique_ptr<NetCallClassRep>> classes = [] {
        std::vector<std::unique_ptr<NetCallClassRep>> made;
        // Added in table order, so position i here is row i of kCatalogue; ClassOf depends on
        // that. Row 0 gets the name RPCEV_MultiplayerNetObject_rpc4StateMatrix_SetStates.
        for (size_t i = 0; i < kNetCallCount; ++i)
            made.push_back(std::make_unique<NetCallClassRep>(
                i, std::string("RPCEV_MultiplayerNetObject_") + kCatalogue[i].name));
        return made;
    }();
    return classes;
}
// Its value is never read; initialising it is what forces the classes to be made at startup rather
// than at the first call.
[[maybe_unused]] const bool s_Registered = !CallClasses().empty();

// Elements past kMaxVectorArg are dropped without an error. The count travels in 8 bits, so that
// cap may not exceed 255.
template <class T>
void WriteVector(net::BitStream& s, const std::vector<T>& v, uint32_t bits) {
    const size_t n = std::min(v.size(), kMaxVectorArg);
    s.writeInt(uint32_t(n), 8);
    for (size_t i = 0; i < n; ++i) {
        // Floats have their own writer and ignore bits. A negative int16_t keeps its low 16 bits:
        // -2 goes out as 0xFFFE, and the reader's cast makes it -2 again.
        if constexpr (std::is_same_v<T, float>)
            s.writeFloat(v[i]);
        else
            s.writeInt(uint32_t(v[i]), bits);
    }
}

template <class T>
std::vector<T> ReadVector(net::BitStream& s, uint32_t bits) {
    const uint32_t n = s.readInt(8);
    std::vector<T> v;
    // A count the stream cannot hold fails at once; one it can is taken in one allocation.
    if (!s.isValid() || size_t(n) * bits > s.bitsLeft()) {
        s.setFailed();
        return v;
    }
    v.reserve(n);
    for (uint32_t i = 0; i < n && s.isValid(); ++i) {
        if constexpr (std::is_same_v<T, float>)
            v.push_back(s.readFloat());
        else
            v.push_back(static_cast<T>(s.readInt(bits)));
    }
    // A read that fails midway returns an empty vector, never a partly filled one.
    if (!s.isValid()) v.clear();
    return v;
}

// The numbers are positions in the NetArgValue variant and must follow its order. WriteNetCallArgs
// switches on the same numbers, so a new type needs a change in both places.
size_t AlternativeOf(NetArg type) {
    switch (type) {
        case A::U8: return 0;
        case A::I32: return 1;
        case A::U32: return 2;
        case A::F32: return 3;
        case A::String: return 4;
        case A::VecI16: return 5;
        case A::VecF32: return 6;
        case A::VecU32: return 7;
    }
    return 0;
}

}  // namespace

// The bounds check the other functions lean on: they pass any index and treat null as an unknown
// call.
const NetCallInfo* GetNetCallInfo(size_t index) {
    return index < kNetCallCount ? &kCatalogue[index] : nullptr;
}

// Compares names exactly, row by row, and returns -1 when none matches; test for that before using
// the result as an index.
int32_t FindNetCall(const std::string& name) {
    for (size_t i = 0; i < kNetCallCount; ++i)
        if (name == kCatalogue[i].name) return static_cast<int32_t>(i);
    return -1;
}

// Nothing is converted: an int32_t 5 where the row says U8 does not fit, nor does a list that is
// one value short.
bool NetCallArgsFit(size_t index, const NetCallArgs& args) {
    const NetCallInfo* info = GetNetCallInfo(index);
    if (!info || args.size() != info->argCount) return false;
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].index() != AlternativeOf(info->args[i])) return false;
    return true;
}

// Gives one zero or empty value per argument, so the list fits its row by construction. An unknown
// index gives an empty list.
NetCallArgs DefaultNetCallArgs(size_t index) {
    NetCallArgs out;
    const NetCallInfo* info = GetNetCallInfo(index);
    if (!info) return out;
    for (size_t i = 0; i < info->argCount; ++i) {
        switch (info->args[i]) {
            case A::U8: out.emplace_back(uint8_t{0}); break;
            case A::I32: out.emplace_back(int32_t{0}); break;
            case A::U32: out.emplace_back(uint32_t{0}); break;
            case A::F32: out.emplace_back(0.0f); break;
            case A::String: out.emplace_back(net::StringPtr("")); break;
            case A::VecI16: out.emplace_back(std::vector<int16_t>{}); break;
            case A::VecF32: out.emplace_back(std::vector<float>{}); break;
            case A::VecU32: out.emplace_back(std::vector<uint32_t>{}); break;
        }
    }
    return out;
}

bool WriteNetCallArgs(size_t index, const NetCallArgs& args, net::BitStream& s) {
    // Checked before the first write, so a list that does not fit leaves the stream untouched. The
    // reader takes its types from the table, and one wrong value would shift all that follow.
    if (!NetCallArgsFit(index, args)) return false;
    for (const NetArgValue& value : args) {
        switch (value.index()) {
            case 0: s.writeInt(std::get<uint8_t>(value), 8); break;
            case 1: s.writeSignedInt(std::get<int32_t>(value), 32); break;
            case 2: s.writeU32(std::get<uint32_t>(value)); break;
            case 3: s.writeFloat(std::get<float>(value)); break;
            case 4: s.writeString(std::get<net::StringPtr>(value)); break;
            case 5: WriteVector(s, std::get<std::vector<int16_t>>(value), 16); break;
            case 6: WriteVector(s, std::get<std::vector<float>>(value), 32); break;
            case 7: WriteVector(s, std::get<std::vector<uint32_t>>(value), 32); break;
        }
    }
    return true;
}

// The types come from the row, not from the stream. Validity is tested once at the end, so after a
// failure out still has entries, but they mean nothing; use them only when this returns true.
bool ReadNetCallArgs(size_t index, net::BitStream& s, NetCallArgs& out) {
    const NetCallInfo* info = GetNetCallInfo(index);
    if (!info) return false;
    // A created event already holds defaults. Without this, a call with two arguments would end up
    // with four, the defaults first.
    out.clear();
    for (size_t i = 0; i < info->argCount; ++i) {
        switch (info->args[i]) {
            case A::U8: out.emplace_back(static_cast<uint8_t>(s.readInt(8))); break;
            case A::I32: out.emplace_back(static_cast<int32_t>(s.readU32())); break;
            case A::U32: out.emplace_back(s.readU32()); break;
            case A::F32: out.emplace_back(s.readFloat()); break;
            case A::String: out.emplace_back(net::StringPtr(s.readString())); break;
            case A::VecI16: out.emplace_back(ReadVector<int16_t>(s, 16)); break;
            case A::VecF32: out.emplace_back(ReadVector<float>(s, 32)); break;
            case A::VecU32: out.emplace_back(ReadVector<uint32_t>(s, 32)); break;
        }
    }
    return s.isValid();
}

// ---- The event ----------------------------------------------------------------------------

NetCallEvent::NetCallEvent(size_t index, net::NetObject* destination, NetCallArgs args)
    : net::NetObjectEvent(GetNetCallInfo(index) ? GetNetCallInfo(index)->direction : D::ToGhost, destination),
      m_Index(index < kNetCallCount ? index : 0),
      m_Args(std::move(args)) {
    // Arguments that do not fit are replaced by defaults, and an index out of range has already
    // become row 0. An event therefore starts with a valid row and a matching list, whatever was
    // passed in.
    if (!NetCallArgsFit(m_Index, m_Args)) m_Args = DefaultNetCallArgs(m_Index);
}

// Used by create() on the receiving end; the destination is not known yet at that point.
NetCallEvent::NetCallEvent(size_t index) : NetCallEvent(index, nullptr, DefaultNetCallArgs(index)) {}

const net::NetClassRep* NetCallEvent::ClassOf(size_t index) {
    return index < kNetCallCount ? CallClasses()[index].get() : nullptr;
}

// Not null, since the constructor keeps m_Index inside the table.
const net::NetClassRep* NetCallEvent::getClassRep() const {
    return ClassOf(m_Index);
}

// The result can be ignored because the constructor has made the list fit the row.
void NetCallEvent::packArguments(net::BitStream* stream) {
    WriteNetCallArgs(m_Index, m_Args, *stream);
}

void NetCallEvent::unpackArguments(net::BitStream* stream) {
    // This function returns nothing, so the outcome is kept in m_Read for checkClass to act on.
    m_Read = ReadNetCallArgs(m_Index, *stream, m_Args);
}

// Must pass before processOn runs. A null destination fails too, as dynamic_cast of null yields
// null.
bool NetCallEvent::checkClass(net::NetObject* destination) const {
    return m_Read && dynamic_cast<MultiplayerNetObject*>(destination) != nullptr;
}

// The static_cast checks nothing itself and relies on checkClass having accepted this destination.
// The connection goes along so that the handler can tell which end sent the call.
void NetCallEvent::processOn(net::NetObject* destination, net::NetConnection* connection) {
    static_cast<MultiplayerNetObject*>(destination)->ReceiveCall(m_Index, m_Args, connection);
}
