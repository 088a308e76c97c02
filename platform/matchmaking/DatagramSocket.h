// The kit's socket: datagrams to and from addresses. The real one is a UDP socket; the headless
// one lives on an in-process network (tests, benchmarks), where a datagram sent to an address
// bound on the same network waits in that socket's queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/matchmaking/MatchAddress.h"

namespace mm {

class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;
    // Port 0 takes any free port.
    virtual bool open(const Address& bind) = 0;
    virtual Address localAddress() const = 0;
    virtual bool sendTo(const Address& to, const uint8_t* data, size_t size) = 0;
    // One waiting datagram (cut to the capacity); false when none waits.
    virtual bool receive(Address& from, uint8_t* data, size_t capacity, size_t& size) = 0;
    // Set once the socket can no longer be used.
    virtual bool lost() const = 0;
};

class UdpSocket : public DatagramSocket {
public:
    ~UdpSocket() override;
    bool open(const Address& bind) override;
    Address localAddress() const override { return m_Local; }
    bool sendTo(const Address& to, const uint8_t* data, size_t size) override;
    bool receive(Address& from, uint8_t* data, size_t capacity, size_t& size) override;
    bool lost() const override { return m_Lost; }

private:
    int m_Fd = -1;
    Address m_Local;
    bool m_Lost = false;
};

class HeadlessNetwork {
public:
    struct Queue {
        std::deque<std::pair<Address, std::vector<uint8_t>>> datagrams;
    };
    // Binds the address (port 0: the next free one); null when it is taken.
    std::shared_ptr<Queue> bind(Address& address);
    void unbind(const Address& address);
    bool deliver(const Address& from, const Address& to, const uint8_t* data, size_t size);
    std::mutex& mutex() { return m_Lock; }

private:
    std::mutex m_Lock;
    std::map<Address, std::shared_ptr<Queue>> m_Bound;
    uint16_t m_NextPort = 40000;
};

class HeadlessSocket : public DatagramSocket {
public:
    explicit HeadlessSocket(std::shared_ptr<HeadlessNetwork> network) : m_Network(std::move(network)) {}
    ~HeadlessSocket() override;
    bool open(const Address& bind) override;
    Address localAddress() const override { return m_Local; }
    bool sendTo(const Address& to, const uint8_t* data, size_t size) override;
    bool receive(Address& from, uint8_t* data, size_t capacity, size_t& size) override;
    bool lost() const override { return false; }

private:
    std::shared_ptr<HeadlessNetwork> m_Network;
    std::shared_ptr<HeadlessNetwork::Queue> m_Queue;
    Address m_Local;
};

}  // namespace mm
