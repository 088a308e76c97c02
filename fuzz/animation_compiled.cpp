// The compiled animation file as a clip resource reads it: the six header bytes ("qma", NUL, the
// kind and the version), then the skeletal record. Checked against the file's own bytes: an
// accepted file starts with "qma\0" '1' '5' and gives a skeletal clip whose file, written again,
// is as long as what was read (the records' reserved words are written as 0) and reads back into
// a clip that writes the same bytes; a refused file leaves the clip without one.
#include <cstring>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "models/ResourceObjectAnimation.h"
#include "models/animation/Animation.h"
#include "models/animation/SkeletalAnimation.h"
#include "resources/ResourceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    auto* clip = new ResourceObjectAnimation;
    FileReader reader = FileReader::FromBytes(std::vector<uint8_t>(data, data + size));
    if (clip->Read(reader)) {
        FUZZ_CHECK(size >= 6 && std::memcmp(data, "qma\0" "15", 6) == 0);
        SkeletalAnimation* keys = clip->GetPlayback().GetSkeletal();
        FUZZ_CHECK(keys != nullptr);
        FileWriter writer;
        FUZZ_CHECK(clip->Write(writer));
        FUZZ_CHECK(writer.Size() == reader.Tell());
        auto* second = new ResourceObjectAnimation;
        FileReader again = FileReader::FromBytes(writer.GetBytes());
        FUZZ_CHECK(second->Read(again));
        FileWriter rewritten;
        FUZZ_CHECK(second->Write(rewritten));
        FUZZ_CHECK(rewritten.GetBytes() == writer.GetBytes());
        delete second;
    } else {
        FUZZ_CHECK(clip->GetPlayback().GetSkeletal() == nullptr);
    }
    delete clip;
    ResourceManager::DestroyInstance();
    return 0;
}
