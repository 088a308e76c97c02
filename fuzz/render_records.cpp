// The records inside compiled models that the renderer reads: meshes, model parts, bone
// bindings and the terrain's depth map. The first byte picks the record; the rest is read as it.
// Each is checked against a plain walk of the same bytes: a refused record leaves the object and
// the reader as they were, an accepted one consumes exactly its record and writes those bytes
// back.
#include <cstring>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/RecordingDevice.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/models/TerrainDepthMap.h"

namespace {

bool U32At(const uint8_t* data, size_t size, size_t at, uint32_t& out) {
    if (at > size || size - at < 4) return false;
    std::memcpy(&out, data + at, 4);  // the targets are little-endian
    return true;
}

std::vector<uint8_t> Written(Serializable& record) {
    FileWriter writer;
    record.Write(writer);
    return writer.GetBytes();
}

// The length of the mesh record at the start of the data; 0 when it must be refused.
size_t MeshLength(const uint8_t* data, size_t size) {
    uint32_t vertices = 0, stride = 0, indices = 0, bytes = 0;
    if (!U32At(data, size, 0, vertices) || !U32At(data, size, 4, stride)) return 0;
    if (stride == 0 && vertices != 0) return 0;
    const uint64_t at = 8 + uint64_t{vertices} * stride;
    if (at > size) return 0;
    if (!U32At(data, size, size_t(at), indices) || !U32At(data, size, size_t(at) + 4, bytes)) return 0;
    if (uint64_t{indices} * 2 != bytes || at + 8 + bytes > size) return 0;
    return size_t(at + 8 + bytes);
}

void CheckMesh(const uint8_t* data, size_t size) {
    fuzz::StartRecordingDevice();
    RenMesh mesh;
    const uint8_t kept[] = {2, 0, 0, 0, 1, 0, 0, 0, 7, 8, 3, 0, 0, 0, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    FileReader seed = FileReader::FromBytes({std::begin(kept), std::end(kept)});
    FUZZ_CHECK(mesh.Read(seed));
    const std::vector<uint8_t> before = Written(mesh);
    FileReader reader = FileReader::FromBytes({data, data + size});
    const size_t length = MeshLength(data, size);
    const bool read = mesh.Read(reader);
    if (!read) {
        FUZZ_CHECK(reader.Tell() == 0);
        FUZZ_CHECK(Written(mesh) == before);
        // Refused only for the walk's reasons, or when a buffer of the stated size cannot be made.
        return;
    }
    FUZZ_CHECK(length != 0);
    FUZZ_CHECK(reader.Tell() == length);
    FUZZ_CHECK(Written(mesh) == std::vector<uint8_t>(data, data + length));
}

void CheckComponent(const uint8_t* data, size_t size) {
    RenModelComponent part(nullptr, 1, 2, RENPT_TRIANGLELIST, 3, 4, 5, 6, 7, nullptr);
    const std::vector<uint8_t> before = Written(part);
    FileReader reader = FileReader::FromBytes({data, data + size});
    uint32_t kind = 0, type = 0;
    const bool whole = size >= RenModelComponent::kRecordSize && U32At(data, size, 4, kind) &&
                       RenModelComponent::KindToType(kind, type);
    const bool read = part.Read(reader);
    FUZZ_CHECK(read == whole);
    if (!read) {
        FUZZ_CHECK(reader.Tell() == 0);
        FUZZ_CHECK(Written(part) == before);
        return;
    }
    FUZZ_CHECK(reader.Tell() == RenModelComponent::kRecordSize);
    FUZZ_CHECK(part.primitiveType == type);
    FUZZ_CHECK(Written(part) == std::vector<uint8_t>(data, data + RenModelComponent::kRecordSize));
}

void CheckBone(const uint8_t* data, size_t size) {
    RenModelBoneInfo bone(4, 5, "Kept");
    const std::vector<uint8_t> before = Written(bone);
    FileReader reader = FileReader::FromBytes({data, data + size});
    size_t end = 8;
    while (end < size && data[end] != 0) ++end;
    const bool whole = size > 8 && end < size;
    const bool read = bone.Read(reader);
    FUZZ_CHECK(read == whole);
    if (!read) {
        FUZZ_CHECK(reader.Tell() == 0);
        FUZZ_CHECK(Written(bone) == before);
        return;
    }
    FUZZ_CHECK(reader.Tell() == end + 1);
    FUZZ_CHECK(bone.name == std::string(reinterpret_cast<const char*>(data + 8), end - 8));
    FUZZ_CHECK(Written(bone) == std::vector<uint8_t>(data, data + end + 1));
}

void CheckDepthMap(const uint8_t* data, size_t size) {
    TerrainDepthMap map;
    map.SetName("kept");
    FileReader reader = FileReader::FromBytes({data, data + size});
    size_t end = 0;
    while (end < size && data[end] != 0) ++end;
    const bool read = map.Read(reader);
    FUZZ_CHECK(read == (end < size));
    if (!read) {
        FUZZ_CHECK(reader.Tell() == 0);
        FUZZ_CHECK(map.GetName() == "kept");
        return;
    }
    // The name, each matrix whose 64 bytes remain, each corner whose 12 bytes remain.
    size_t at = end + 1;
    for (int m = 0; m < 2; ++m)
        if (size - at >= 64) at += 64;
    for (int c = 0; c < 2; ++c)
        if (size - at >= 12) at += 12;
    FUZZ_CHECK(reader.Tell() == at);
    FUZZ_CHECK(!map.HasTexture() || map.GetLevelCount() > 0);
    const size_t whole = end + 1 + 2 * 64 + 2 * 12;
    if (size >= whole) FUZZ_CHECK(Written(map) == std::vector<uint8_t>(data, data + whole));
    // Whatever the bytes, a shadow is a number from 0 to 1.
    RenBounds box;
    box.SetCentreSize({0, 0, 0}, {1, 1, 1});
    const float shadow = map.GetShadow(box);
    FUZZ_CHECK(shadow >= 0.0f && shadow <= 1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t kind = data[0] % 4;
    ++data;
    --size;
    switch (kind) {
        case 0: CheckMesh(data, size); break;
        case 1: CheckComponent(data, size); break;
        case 2: CheckBone(data, size); break;
        default: CheckDepthMap(data, size); break;
    }
    return 0;
}
