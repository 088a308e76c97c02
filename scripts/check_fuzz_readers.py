#!/usr/bin/env python3
"""Checks that every reader of network input has its fuzz target.

Usage: check_fuzz_readers.py [<source root>]

A packet from a peer is untrusted input, and every function that reads one lands with a fuzz
target (fuzz/<target>.cpp, its seeds in fuzz/corpus/<target>/, its name in fuzz/CMakeLists.txt).
This check keeps the list honest as the code changes:

- every function defined in platform/net and platform/matchmaking whose name says it reads,
  unpacks, handles, dispatches, receives, intercepts, delivers, decodes or parses must be listed
  below, either with the fuzz target that feeds it or among the functions that read no peer's
  bytes (with the reason), so a new reader cannot land unnoticed;
- every listed reader must still be defined where the list says (a renamed or moved reader
  takes its line along), as must the game's own packet readers listed from other folders;
- every fuzz target named must be in fuzz/CMakeLists.txt's target list, with its source and at
  least one seed.

Prints what is wrong and exits 1, or prints the count of readers checked.
"""

import re
import sys
from pathlib import Path

# (file, function) -> the fuzz target that feeds it.
READERS = {
    # The bit stream every packet is read through.
    ("platform/net/BitStream.cpp", "ReadBitsAt"): "net_packet",
    ("platform/net/BitStream.cpp", "BitStream::readIntSlow"): "net_packet",
    ("platform/net/BitStream.cpp", "BitStream::readSignedInt"): "net_packet",
    ("platform/net/BitStream.cpp", "BitStream::readFloat"): "net_packet",
    ("platform/net/BitStream.cpp", "BitStream::readBytes"): "net_packet",
    ("platform/net/BitStream.cpp", "BitStream::readString"): "net_packet",
    ("platform/net/BitStream.cpp", "ReadElements"): "net_rpc",
    ("platform/net/BitStream.cpp", "readVector"): "net_rpc",
    # The transport's datagrams outside a connection, the connection's packets and events.
    ("platform/net/EnetTransport.cpp", "EnetTransport::Intercept"): "net_info",
    ("platform/net/NetConnection.cpp", "NetConnection::readConnectRequest"): "net_handshake",
    ("platform/net/NetConnection.cpp", "NetConnection::readConnectAccept"): "net_handshake",
    ("platform/net/NetConnection.cpp", "NetConnection::readUpdatePacket"): "net_packet",
    ("platform/net/NetConnection.cpp", "NetConnection::readOrderedMessage"): "net_packet",
    ("platform/net/NetConnection.cpp", "NetConnection::readEvents"): "net_packet",
    ("platform/net/NetInterface.cpp", "NetInterface::handleInfoPacket"): "net_info",
    ("platform/net/NetInterface.cpp", "NetInterface::HandleEvent"): "net_packet",
    ("platform/net/NetInterface.cpp", "NetInterface::HandleRequest"): "net_handshake",
    # Ghosts and the calls on them.
    ("platform/net/GhostConnection.cpp", "GhostConnection::readUpdatePacket"): "net_ghost",
    ("platform/net/NetObject.cpp", "NetObject::unpackUpdate"): "net_ghost",
    ("platform/net/NetEvent.cpp", "NetObjectEvent::unpack"): "net_rpc",
    # Datagrams routed through the matchmaker.
    ("platform/net/RoutingSwitch.cpp", "RoutingSwitch::receive"): "mm_route",
    # The lobby service's messages, both ends.
    ("platform/matchmaking/DatagramSocket.cpp", "UdpSocket::receive"): "mm_session",
    ("platform/matchmaking/LobbyProtocol.cpp", "ReadHeader"): "mm_session",
    ("platform/matchmaking/LobbyServer.cpp", "LobbyServer::handle"): "mm_session",
    ("platform/matchmaking/MatchKit.cpp", "Kit::receiveAndDispatchAll"): "mm_session",
    ("platform/matchmaking/MatchKit.cpp", "Kit::dispatch"): "mm_session",
    ("platform/matchmaking/MatchKit.cpp", "Kit::onMessage"): "mm_session",
    ("platform/matchmaking/MatchMakingInfo.cpp", "ReadKitFields"): "mm_session",
    ("platform/matchmaking/TypedBuffer.cpp", "TypedBuffer::readU32"): "mm_session",
    ("platform/matchmaking/TypedBuffer.cpp", "TypedBuffer::readString"): "mm_session",
    ("platform/matchmaking/TypedBuffer.cpp", "TypedBuffer::readBlob"): "mm_session",
}

# Readers of the game's own packets, above the network layers: checked to exist and to have
# their targets, though the scan covers only the two network folders.
GAME_READERS = {
    ("game/GameSessionNetwork.cpp", "HandleNetworkMessage"): "net_raw",
    ("game/GameSessionNetwork.cpp", "PlayerStateRecord::Decode"): "player_network",
    ("Multiplayer/ServerRecord.cpp", "ServerRecord::Decode"): "server_record",
    ("Multiplayer/MultiplayerNetObject.cpp", "MultiplayerNetObject::UnpackInitial"): "net_ghost",
    ("Multiplayer/MultiplayerLink.cpp", "MultiplayerLink::readConnectRequest"): "net_join",
}

# Functions the scan finds that read no peer's bytes.
NOT_READERS = {
    ("platform/net/Address.cpp", "ParseNumber"): "an address's text from a setting",
    ("platform/net/Address.cpp", "ParseHost"): "an address's text from a setting",
    ("platform/net/NetSettings.cpp", "ParseFraction"): "the fault relay's setting",
    ("platform/net/NetSettings.cpp", "ParseUnsigned"): "the fault relay's setting",
    ("platform/net/NetSettings.cpp", "ParseAddressList"): "the discovery list's setting",
    ("platform/net/NetSettings.cpp", "ParseFaultSettings"): "the fault relay's setting",
    ("platform/matchmaking/MatchAddress.cpp", "ParseAddress"): "the lobby service's address setting",
    ("platform/net/FakeTransport.cpp", "FakeNetwork::Deliver"): "the in-process network of tests",
    ("platform/matchmaking/DatagramSocket.cpp", "HeadlessNetwork::deliver"): "the in-process network of tests",
    ("platform/matchmaking/DatagramSocket.cpp", "HeadlessSocket::receive"): "the in-process network of tests",
    ("platform/net/GhostConnection.cpp", "GhostConnection::delivered"): "the transport's notice that a sent packet arrived",
    ("platform/net/NetEvent.cpp", "NetObjectEvent::readyToSend"): "whether an outgoing call's ghost has reached its peer yet",
}

SCANNED = ("platform/net", "platform/matchmaking")
NAME = re.compile(r"^(read(?!y)|unpack|handle|dispatch|receive|intercept|deliver|decode|parse)|^onMessage$", re.IGNORECASE)
# A definition starts in the first column: a return type, then the (qualified) name and "(".
DEFINITION = re.compile(r"^[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]((?:\w+::)*(\w+))\s*\(")


def definitions(path):
    found = set()
    for line in path.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith(("//", "#", " ", "\t", "return", "else", "namespace")):
            continue
        m = DEFINITION.match(line)
        if m and not line.rstrip().endswith(";"):
            found.add((m.group(1), m.group(2)))
    return found


def fuzz_targets(root):
    text = (root / "fuzz" / "CMakeLists.txt").read_text(encoding="utf-8")
    names = set()
    for m in re.finditer(r"(?:set|list\s*\(\s*APPEND)\s*\(?\s*ENGINE_FUZZ_TARGETS\b([^)]*)\)", text):
        names.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", m.group(1)))
    return names


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    problems = []
    listed = set(READERS) | set(NOT_READERS)
    for folder in SCANNED:
        for path in sorted((root / folder).glob("*.cpp")):
            rel = path.relative_to(root).as_posix()
            for qualified, name in sorted(definitions(path)):
                if NAME.search(name) and (rel, qualified) not in listed:
                    problems.append(f"{rel}: {qualified} reads input and has no fuzz target in "
                                    "scripts/check_fuzz_readers.py (add its target, or say why it reads no peer's bytes)")
    for (rel, qualified), _ in {**READERS, **GAME_READERS, **NOT_READERS}.items():
        path = root / rel
        if not path.is_file() or qualified not in {q for q, _ in definitions(path)}:
            problems.append(f"{rel}: {qualified} is listed but not defined there")
    targets = fuzz_targets(root)
    for (rel, qualified), target in {**READERS, **GAME_READERS}.items():
        corpus = root / "fuzz" / "corpus" / target
        if target not in targets:
            problems.append(f"{rel}: {qualified}: fuzz target {target} is not in fuzz/CMakeLists.txt")
        elif not (root / "fuzz" / f"{target}.cpp").is_file():
            problems.append(f"{rel}: {qualified}: fuzz target {target} has no fuzz/{target}.cpp")
        elif not corpus.is_dir() or not any(corpus.iterdir()):
            problems.append(f"{rel}: {qualified}: fuzz target {target} has no seeds in fuzz/corpus/{target}/")
    for line in problems:
        print(line)
    if problems:
        return 1
    print(f"{len(READERS) + len(GAME_READERS)} network readers, each with its fuzz target "
          f"({len({*READERS.values(), *GAME_READERS.values()})} targets)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
