#include "models/CompiledTerrain.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <typeinfo>

#include "core/Hash.h"
#include "core/ObjectRegistry.h"
#include "models/ModelTerrain.h"
#include "packages/CompiledFiles.h"
#include "platform/os/Os.h"
#include "resources/ResourceHooks.h"

namespace {

const char* const kMagic = "CompiledTerrain";

}  // namespace

void CompiledTerrain::SetSource(const std::vector<ModelTerrain*>& terrain) {
    m_Source = terrain;
    // The signature over names and boxes in name order, so that the order in which the
    // objects were gathered does not change it.
    std::vector<std::string> parts;
    parts.reserve(m_Source.size());
    // A level start gives the same pieces twice (before the cut and after it): a box's text is
    // what it was at the last call whenever its corners are the same to the bit.
    std::unordered_map<const ModelTerrain*, BoxText> boxTexts;
    boxTexts.reserve(m_Source.size());
    for (ModelTerrain* object : m_Source) {
        ModelTerrain* live = ObjectRegistry::Instance().FindLiveAs<ModelTerrain>(object);
        // Compiled pieces are what the cut makes, not its source: one placed in a level file
        // stands in the tree too, and the cut deletes it with its own pieces.
        if (!live || typeid(*live) != typeid(ModelTerrain)) continue;
        const AABoundingBox& box = object->GetWorldBox();
        BoxText entry;
        const float corners[6] = {box.GetMin().x, box.GetMin().y, box.GetMin().z,
                                  box.GetMax().x, box.GetMax().y, box.GetMax().z};
        std::memcpy(entry.corners, corners, sizeof corners);
        const auto last = m_BoxTexts.find(object);
        if (last != m_BoxTexts.end() &&
            std::memcmp(last->second.corners, entry.corners, sizeof corners) == 0) {
            entry.text = last->second.text;
        } else {
            char text[160];
            std::snprintf(text, sizeof text, "|%g %g %g %g %g %g", corners[0], corners[1],
                          corners[2], corners[3], corners[4], corners[5]);
            entry.text = text;
        }
        parts.push_back(object->GetName() + entry.text);
        boxTexts[object] = std::move(entry);
    }
    m_BoxTexts = std::move(boxTexts);
    // The same parts in the same order give the signature they gave.
    if (m_HasSourceParts && parts == m_SourceParts) return;
    std::vector<uint32_t> order(parts.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&parts](uint32_t a, uint32_t b) { return parts[a] < parts[b]; });
    Hash hash;
    for (uint32_t i : order)
        for (unsigned char c : parts[i]) hash.Add(c);
    m_SourceSignature = hash.GetValue();
    m_SourceParts = std::move(parts);
    m_HasSourceParts = true;
}

bool CompiledTerrain::ReadFile(uint32_t& signature, uint32_t& pieces) const {
    if (m_File.empty()) return false;
    // Only a file whose record matches (the user's copy first): its bytes as written, from the
    // source data of this signature.
    compiledfiles::Sources sources;
    sources.hasSignature = true;
    sources.signature = m_SourceSignature;
    std::vector<uint8_t> bytes;
    if (compiledfiles::ReadCurrent(m_File, sources, bytes) != compiledfiles::Found::kCurrent)
        return false;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string magic;
    if (!(in >> magic >> signature >> pieces)) return false;
    return magic == kMagic;
}

bool CompiledTerrain::IsSignatureCurrent() const {
    uint32_t signature = 0, pieces = 0;
    return ReadFile(signature, pieces) && signature == m_SourceSignature;
}

bool CompiledTerrain::Load() {
    ReportLoadingProgress("Loading compiled terrain...", 1, 0);
    uint32_t signature = 0, pieces = 0;
    if (!ReadFile(signature, pieces)) return false;
    m_LoadedPieces = pieces;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (ModelTerrain* object : m_Source) {
        ModelTerrain* live = registry.FindLiveAs<ModelTerrain>(object);
        if (live && typeid(*live) == typeid(ModelTerrain)) delete live;
    }
    m_Source.clear();
    return true;
}

void CompiledTerrain::BeginBuild() {
    m_BuildSignature = m_SourceSignature;
}

bool CompiledTerrain::Write(uint32_t pieceCount) {
    ReportLoadingProgress("Creating compiled terrain...", 1, 0);
    if (m_File.empty()) return false;
    const std::string text = std::string(kMagic) + ' ' + std::to_string(m_BuildSignature) + ' ' +
                             std::to_string(pieceCount) + '\n';
    // Whole or not at all: a cut file would be read as a current one of another signature. It
    // is a cache, made again whenever it is missing or does not read, so the load does not wait
    // for the disk: after a crash of the system it may be found empty, which reads as missing.
    // An installation that cannot take it keeps it in the user's copy.
    compiledfiles::Sources sources;
    sources.hasSignature = true;
    sources.signature = m_BuildSignature;
    return compiledfiles::Write(m_File, text, sources) != compiledfiles::WrittenTo::kNowhere;
}

void CompiledTerrain::DeleteCompiledFiles() {
    ++m_Deletes;
    if (m_File.empty()) return;
    compiledfiles::Delete(m_File);
}
