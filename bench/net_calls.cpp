// The remote procedure calls' arguments: encoding and decoding every one of the 50 calls against
// a plain copy of the same bytes in and out (the floor); the aim is within 4 times the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "Multiplayer/NetCalls.h"
#include "platform/net/BitStream.h"

namespace {

// Each call with values of its declared types: short vectors (three floats, the size of the
// positions the projectile calls carry) and a short text.
std::vector<NetCallArgs> SampleCalls() {
    std::vector<NetCallArgs> calls;
    for (size_t call = 0; call < kNetCallCount; ++call) {
        NetCallArgs args;
        const NetCallInfo& info = *GetNetCallInfo(call);
        for (size_t i = 0; i < info.argCount; ++i) {
            switch (info.args[i]) {
                case NetArg::U8: args.emplace_back(uint8_t(7)); break;
                case NetArg::I32: args.emplace_back(int32_t(-40)); break;
                case NetArg::U32: args.emplace_back(uint32_t(12)); break;
                case NetArg::F32: args.emplace_back(0.5f); break;
                case NetArg::String: args.emplace_back(net::StringPtr("Storm the eastern gate")); break;
                case NetArg::VecI16: args.emplace_back(std::vector<int16_t>{64, -64, 128}); break;
                case NetArg::VecF32: args.emplace_back(std::vector<float>{1.0f, 2.0f, 3.0f}); break;
                case NetArg::VecU32: args.emplace_back(std::vector<uint32_t>{5, 6, 7}); break;
            }
        }
        calls.push_back(std::move(args));
    }
    return calls;
}

void BM_EncodeDecodeEveryCall(benchmark::State& state) {
    const std::vector<NetCallArgs> calls = SampleCalls();
    net::BitStream out(1500);
    NetCallArgs back;
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t call = 0; call < kNetCallCount; ++call) {
            out.restore(0);
            WriteNetCallArgs(call, calls[call], out);
            bytes += out.getBytePosition();
            out.rewindForRead();
            ReadNetCallArgs(call, out, back);
            benchmark::DoNotOptimize(back.data());
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_EncodeDecodeEveryCall);

// The floor: each call's encoded bytes copied into a buffer and out of it again, with the same
// allocation of the receiving copy a decode makes.
void BM_CopyEveryCallsBytes(benchmark::State& state) {
    const std::vector<NetCallArgs> calls = SampleCalls();
    std::vector<std::vector<uint8_t>> encoded;
    for (size_t call = 0; call < kNetCallCount; ++call) {
        net::BitStream out(1500);
        WriteNetCallArgs(call, calls[call], out);
        encoded.emplace_back(out.getBuffer(), out.getBuffer() + out.getBytePosition());
    }
    uint8_t wire[1500];
    size_t bytes = 0;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& e : encoded) {
            std::memcpy(wire, e.data(), e.size());
            benchmark::ClobberMemory();
            std::vector<uint8_t> copy(wire, wire + e.size());
            bytes += e.size();
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_CopyEveryCallsBytes);

}  // namespace
