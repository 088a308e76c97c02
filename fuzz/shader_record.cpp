// The shader base's record inside compiled models: a type name and a name, each ending in a zero
// byte, then the pass id. Each input is read as a record and checked against a plain walk of the
// same bytes; a record read whole writes back exactly the bytes it was read from.
#include <cstring>
#include <string>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "fuzz/FuzzSupport.h"
#include "render/shaders/RenShader.h"

namespace {

// Bytes up to a zero byte (taken) or the end.
std::string TakeString(const uint8_t* data, size_t size, size_t& at) {
    std::string text;
    while (at < size && data[at] != 0) text.push_back(char(data[at++]));
    if (at < size) ++at;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    FileReader reader = FileReader::FromBytes(bytes);
    RenShader shader;
    const bool read = shader.Read(reader);

    size_t at = 0;
    const std::string typeName = TakeString(data, size, at);
    const std::string name = TakeString(data, size, at);
    const bool whole = size - at >= 4;
    FUZZ_CHECK(read == whole);
    FUZZ_CHECK(shader.GetTypeName().GetText() == typeName);
    FUZZ_CHECK(shader.GetName().GetText() == name);
    if (whole) {
        uint32_t pass = 0;
        std::memcpy(&pass, data + at, 4);  // the targets are little-endian
        at += 4;
        FUZZ_CHECK(shader.GetPassId() == pass);
    } else {
        FUZZ_CHECK(shader.GetPassId() == RenShader::kDefaultPassId);  // kept as it was
    }
    FUZZ_CHECK(reader.Tell() == at);
    FUZZ_CHECK(shader.GetInstanceRenderMode() == SHADERRENDERMODE_NORMAL);

    if (read) {
        FileWriter writer;
        FUZZ_CHECK(shader.Write(writer));
        FUZZ_CHECK(writer.Size() == at);
        FUZZ_CHECK(std::memcmp(writer.GetBytes().data(), data, at) == 0);
    }
    return 0;
}
