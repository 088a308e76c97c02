// A remote procedure call's arguments from any bits: the first byte picks the call (modulo the
// 50 of the catalogue), the rest is what the call's event reads after its header.
//
// Promises: nothing crashes; a read that succeeds gives values of the call's declared types, no
// text or vector longer than 255, and writing them back and reading again gives them again.
#include <cstring>
#include <variant>

#include "Multiplayer/NetCalls.h"
#include "fuzz/FuzzSupport.h"
#include "platform/net/BitStream.h"

namespace {

bool Same(const NetCallArgs& a, const NetCallArgs& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].index() != b[i].index()) return false;
        if (const auto* text = std::get_if<net::StringPtr>(&a[i])) {
            if (text->str() != std::get<net::StringPtr>(b[i]).str()) return false;
        } else if (const auto* f = std::get_if<float>(&a[i])) {
            // Compared by their bits: a NaN read is a NaN written.
            const float g = std::get<float>(b[i]);
            if (std::memcmp(f, &g, sizeof g) != 0) return false;
        } else if (const auto* v = std::get_if<std::vector<float>>(&a[i])) {
            const auto& w = std::get<std::vector<float>>(b[i]);
            if (v->size() != w.size() || (!v->empty() && std::memcmp(v->data(), w.data(), v->size() * sizeof(float)) != 0))
                return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t call = data[0] % kNetCallCount;
    net::BitStream in(data + 1, size - 1);
    NetCallArgs args;
    if (!ReadNetCallArgs(call, in, args)) return 0;
    FUZZ_CHECK(NetCallArgsFit(call, args));
    for (const NetArgValue& value : args) {
        if (const auto* text = std::get_if<net::StringPtr>(&value)) FUZZ_CHECK(text->str().size() <= 255);
        if (const auto* v = std::get_if<std::vector<int16_t>>(&value)) FUZZ_CHECK(v->size() <= kMaxVectorArg);
        if (const auto* v = std::get_if<std::vector<float>>(&value)) FUZZ_CHECK(v->size() <= kMaxVectorArg);
        if (const auto* v = std::get_if<std::vector<uint32_t>>(&value)) FUZZ_CHECK(v->size() <= kMaxVectorArg);
    }
    net::BitStream out(4096);
    FUZZ_CHECK(WriteNetCallArgs(call, args, out));
    net::BitStream again(out.getBuffer(), out.getBytePosition());
    NetCallArgs back;
    FUZZ_CHECK(ReadNetCallArgs(call, again, back));
    FUZZ_CHECK(Same(args, back));
    return 0;
}
