// The matchmaking readers: session descriptions, the lobby service's requests and the kit's
// answers. The first byte picks the reader; the rest is records of a source byte, a 16-bit
// little-endian length and the datagram.
//   0: the bytes are one description, read into the game's session record;
//   1: the datagrams go to a lobby service that holds one connected host with one session;
//   2: the datagrams reach a kit connected to its lobby, with a search and a join waiting.
//
// Promises: nothing crashes; a description that reads has both names terminated within their
// 33 bytes and reads back the same after writing; a request the service refuses changes no
// session and the service never holds more sessions than its caps allow; a search result reads
// at most 20 sessions.
#include <cstring>
#include <memory>
#include <vector>

#include "Multiplayer/CMatchMakingInfo.h"
#include "fuzz/FuzzSupport.h"
#include "platform/matchmaking/LobbyServer.h"
#include "platform/matchmaking/MatchKit.h"

namespace {

using namespace mm;

const Address kService(0x7F000001u, 3074);
const Address kSources[4] = {Address(0x7F000002u, 3074), Address(0x7F000003u, 3074), Address(0x7F000004u, 9),
                             kService};

struct Record {
    Address from;
    std::vector<uint8_t> bytes;
};

std::vector<Record> Decode(const uint8_t* data, size_t size) {
    std::vector<Record> out;
    size_t at = 0;
    while (at + 3 <= size && out.size() < 64) {
        Record r;
        r.from = kSources[data[at] & 3];
        size_t n = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (n > size - at) n = size - at;
        r.bytes.assign(data + at, data + at + n);
        at += n;
        out.push_back(std::move(r));
    }
    return out;
}

void Description(const uint8_t* data, size_t size) {
    TypedBuffer in(data, size);
    CMatchMakingInfo info;
    if (!info.deserialize(in)) return;
    FUZZ_CHECK(std::strlen(info.getServerName()) <= CMatchMakingInfo::kNameChars);
    FUZZ_CHECK(std::strlen(info.getLevelName()) <= CMatchMakingInfo::kNameChars);
    TypedBuffer out;
    info.setAllDirty();
    info.serialize(out);
    TypedBuffer again(out.bytes().data(), out.bytes().size());
    CMatchMakingInfo copy;
    FUZZ_CHECK(copy.deserialize(again));
    FUZZ_CHECK(std::strcmp(copy.getServerName(), info.getServerName()) == 0);
    FUZZ_CHECK(std::strcmp(copy.getLevelName(), info.getLevelName()) == 0);
    FUZZ_CHECK(copy.getGameType() == info.getGameType());
    FUZZ_CHECK(copy.getSessionValue() == info.getSessionValue());
}

std::vector<uint8_t> Request(Kind kind, uint32_t id, const std::vector<uint8_t>& body) {
    Writer w(kind, id);
    w.raw(body.data(), body.size());
    return w.bytes;
}

void Service(const std::vector<Record>& records) {
    auto network = std::make_shared<HeadlessNetwork>();
    uint32_t now = 1000;
    LobbyServer service(std::make_unique<HeadlessSocket>(network), [&now] { return now; });
    service.seedRandom(7);
    std::vector<std::pair<Address, std::vector<uint8_t>>> answers;
    service.setSendHook([&answers](const Address& to, const std::vector<uint8_t>& bytes) {
        if (answers.size() < 256) answers.emplace_back(to, bytes);
    });
    // The host authenticates, connects and registers one session.
    service.handle(kSources[0], Request(Kind::Auth, 1, {83, 0, 0, 0}).data(), 10);
    FUZZ_CHECK(!answers.empty());
    Reader reply(answers.back().second.data(), answers.back().second.size());
    Kind kind{};
    uint32_t request = 0;
    FUZZ_CHECK(ReadHeader(reply, kind, request));
    const uint32_t ticket = reply.u32();
    Writer connect(Kind::Connect, 2);
    connect.u32(ticket);
    service.handle(kSources[0], connect.bytes.data(), connect.bytes.size());
    CMatchMakingInfo hosted;
    hosted.SetFromHost(83, std::make_shared<const Address>(kSources[0]), 2, 0, 10, 10, "Wendel", 30, "Lv_Reed", 1);
    TypedBuffer description;
    hosted.serialize(description);
    Writer create(Kind::Create, 3);
    create.u16(uint16_t(description.bytes().size()));
    create.raw(description.bytes().data(), description.bytes().size());
    service.handle(kSources[0], create.bytes.data(), create.bytes.size());
    FUZZ_CHECK(service.sessionCount() == 1);
    for (const Record& r : records) {
        const size_t sessions = service.sessionCount();
        const uint64_t refused = service.refusedCount();
        service.handle(r.from, r.bytes.data(), r.bytes.size());
        if (service.refusedCount() != refused) FUZZ_CHECK(service.sessionCount() == sessions);
        FUZZ_CHECK(service.sessionCount() <= sessions + 1);
        FUZZ_CHECK(service.sessionCount() <= 4 * kMaxSessionsPerHost);  // four sources at most
        now += 700;
        if ((r.bytes.size() & 7) == 0) service.expire();
    }
}

// A kit on the headless network whose lobby is a socket of the target's own: the answers it
// needs come from the target, then the fuzzed datagrams.
void Client(const std::vector<Record>& records) {
    auto network = std::make_shared<HeadlessNetwork>();
    HeadlessSocket lobby(network);
    FUZZ_CHECK(lobby.open(kService));
    Kit kit([network] { return std::make_unique<HeadlessSocket>(network); }, [] { return 5000u; });
    kit.init(true);
    NetStartParams params;
    params.bind = kSources[1];
    kit.netStart(params);
    kit.netPump();
    AuthInfo auth;
    kit.authenticateAnonymous(kService, 83, auth);
    Writer authReply(Kind::AuthReply, 1);
    authReply.u32(77);
    authReply.u32(kSources[1].ip);
    authReply.u16(kSources[1].port);
    kit.dispatch(kService, authReply.bytes.data(), authReply.bytes.size());
    FUZZ_CHECK(auth.valid);
    kit.lobbyConnect(kService, auth);
    const Writer connected(Kind::Connected, 2);
    kit.dispatch(kService, connected.bytes.data(), connected.bytes.size());
    FUZZ_CHECK(kit.lobbyStatus() == Kit::kLobbyConnected);
    TaskRef search = kit.findSessionsByGameType(25, 1);  // request 3
    SessionId id{};
    id[0] = 1;
    kit.putKey(id, SessionKey{});
    ConnectionRef join = kit.getConnection(kSources[0], id);
    kit.connect(join);  // request 4
    for (const Record& r : records) {
        kit.dispatch(r.from, r.bytes.data(), r.bytes.size());
        if (search->getStatus() != RemoteTask::kDone) continue;
        std::vector<CMatchMakingInfo> found(kMaxResults);
        MatchMakingInfo* slots[kMaxResults];
        for (size_t i = 0; i < kMaxResults; ++i) slots[i] = &found[i];
        size_t count = 0;
        if (search->getResult(slots, kMaxResults, count)) FUZZ_CHECK(count <= kMaxResults);
        else FUZZ_CHECK(count == 0);
    }
    kit.sendAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
        case 0:
            Description(data + 1, size - 1);
            break;
        case 1:
            Service(Decode(data + 1, size - 1));
            break;
        default:
            Client(Decode(data + 1, size - 1));
            break;
    }
    return 0;
}
