// The records of the shader classes: the first byte picks a class, the rest is its record. Read
// never goes past the data; a record read whole is written back, and that record reads back into
// the same bytes (the run-time fields a record carries, such as scroll offsets, come back as 0).
// A first byte of 0xFF makes the rest a compiled model's shader map instead: the entries' kinds
// and names are checked before anything is made, and a map read whole writes back whole and
// reads again into as many entries.
#include <cstring>
#include <memory>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "models/CompiledModelRecords.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/RenShaderUnlit.h"
#include "resources/ResourceManager.h"

namespace {

constexpr uint8_t kKinds = 10;
constexpr uint8_t kShaderMap = 0xFF;

void ReadShaderMap(const uint8_t* data, size_t size) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(data, data + size));
    ResourceShaderMap map;
    if (ReadResourceRefMap(reader, map, false)) {
        FUZZ_CHECK(reader.Tell() <= size);
        FileWriter writer;
        FUZZ_CHECK(WriteResourceRefMap(writer, map));
        FileReader again = FileReader::FromBytes(writer.TakeBytes());
        ResourceShaderMap second;
        FUZZ_CHECK(ReadResourceRefMap(again, second, true));
        FUZZ_CHECK(again.AtEnd());
        FUZZ_CHECK(second.size() == map.size());
        ReleaseShaderMap(second);
    }
    ReleaseShaderMap(map);
    ResourceManager::DestroyInstance();
}

std::unique_ptr<RenShader> Make(uint8_t kind) {
    switch (kind % kKinds) {
        case 0: return std::make_unique<RenShaderGlow>();
        case 1: return std::make_unique<RenShaderUnlit>();
        case 2: return std::make_unique<RenShaderShadowAtlas>();
        case 3: return std::make_unique<RenShaderShadow>(false);
        case 4: return std::make_unique<RenShaderRawGeometry>(true);
        case 6: return std::make_unique<RenShaderTintDistort>();
        case 7: return std::make_unique<RenShaderBumpAnisotropic>();
        case 8: return std::make_unique<RenShaderBumpTexBlend2>();
        case 9: return std::make_unique<RenShaderOverlay>();
        default: return std::make_unique<RenShaderBumpSpecular>();
    }
}

std::vector<uint8_t> Written(RenShader& shader) {
    FileWriter writer;
    shader.Write(writer);
    return writer.GetBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0];
    if (kind == kShaderMap) {
        ReadShaderMap(data + 1, size - 1);
        return 0;
    }
    // The record in a block of exactly its size, so that a read past it is seen.
    FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(data + 1, data + size));
    std::unique_ptr<RenShader> shader = Make(kind);
    const bool read = shader->Read(reader);
    FUZZ_CHECK(reader.Tell() <= size - 1);
    if (kind % kKinds == 1 || kind % kKinds == 5) {
        // The material alone reads field by field as well.
        RenMaterial material;
        FileReader again = FileReader::FromBytes(std::vector<uint8_t>(data + 1, data + size));
        material.Read(again);
        FUZZ_CHECK(again.Tell() <= size - 1);
    }
    if (!read || reader.Tell() != size - 1) return 0;
    // Written back, read into a fresh shader and written again: the same bytes.
    const std::vector<uint8_t> first = Written(*shader);
    FileReader back = FileReader::FromBytes(first);
    std::unique_ptr<RenShader> copy = Make(kind);
    FUZZ_CHECK(copy->Read(back));
    FUZZ_CHECK(back.Tell() == first.size());
    FUZZ_CHECK(Written(*copy) == first);
    return 0;
}
