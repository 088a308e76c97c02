/*
 * Ties a parameter block to a shader and an instance, with two program-wide tables beside them:
 * the set of live blocks and the number of blocks per shader. A block that changes shader is taken
 * off the old count and added to the new. Instances file blocks by shader, so a block leaves its
 * instance under the old shader before it takes the next.
 */
#include "render/shaders/RenShaderParams.h"

#include <unordered_map>
#include <unordered_set>

#include "render/shaders/RenShader.h"

namespace {

// Every live block, so that a dying shader can be taken out of the instances' maps.
std::unordered_set<RenShaderParams*>& LiveBlocks() {
    // Allocated once and not deleted, so a block destroyed during static teardown still finds the
    // set.
    static std::unordered_set<RenShaderParams*>* blocks = new std::unordered_set<RenShaderParams*>;
    return *blocks;
}

// How many live blocks name each shader (none: no entry).
std::unordered_map<const RenShader*, uint32_t>& BlocksByShader() {
    static auto* counts = new std::unordered_map<const RenShader*, uint32_t>;
    return *counts;
}

}  // namespace

uint32_t RenShaderParams::s_Generation = 0;

void RenShaderParams::Name(const RenShader* shader, int delta) {
    ++s_Generation;
    if (!shader) return;
    auto& counts = BlocksByShader();
    if (delta > 0) {
        ++counts[shader];
        return;
    }
    auto it = counts.find(shader);
    // The entry goes at zero because AnyFor tests presence, not the number: with two blocks on a
    // shader, the count falls from 2 to 1, then the entry disappears.
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}

bool RenShaderParams::AnyFor(const RenShader* shader) {
    return shader && BlocksByShader().count(shader) > 0;
}

RenShaderParams::RenShaderParams(RenShader* shader, RenShaderParamsHolder* instance) : m_Shader(shader) {
    LiveBlocks().insert(this);
    Name(m_Shader, 1);
    if (instance) AttachTo(instance);
}

void RenShaderParams::SendExchanged(RenShader& shader) { shader.BindMaterial(); }

RenShaderParams::RenShaderParams(const RenShaderParams& other) : m_Shader(other.m_Shader) {
    LiveBlocks().insert(this);
    Name(m_Shader, 1);
}

RenShaderParams::~RenShaderParams() {
    AttachTo(nullptr);
    LiveBlocks().erase(this);
    Name(m_Shader, -1);
}

void RenShaderParams::ForgetShader(RenShader* shader) {
    if (!shader) return;
    for (RenShaderParams* block : LiveBlocks()) {
        if (block->m_Shader != shader) continue;
        // Detaching comes first, since AttachTo needs the old shader as the key to remove.
        block->AttachTo(nullptr);
        Name(block->m_Shader, -1);
        block->m_Shader = nullptr;
        block->Forget();
    }
}

// Only the pointers are cleared; the instance's own map is not touched.
void RenShaderParams::ForgetHolder(RenShaderParamsHolder* instance) {
    if (!instance) return;
    for (RenShaderParams* block : LiveBlocks())
        if (block->m_Instance == instance) block->m_Instance = nullptr;
}

bool RenShaderParams::SetResource(RenShader* shader) {
    if (shader == m_Shader) return true;
    if (!Accept(shader)) return false;
    if (m_Instance && m_Shader) m_Instance->RemoveShaderParams(m_Shader);
    Name(m_Shader, -1);
    m_Shader = shader;
    Name(m_Shader, 1);
    if (m_Instance && m_Shader) m_Instance->AddShaderParams(m_Shader, this);
    return true;
}

void RenShaderParams::AttachTo(RenShaderParamsHolder* instance) {
    RenShaderParamsHolder* previous = m_Instance;
    // Cleared before the call, so the block names no instance while the previous one removes it.
    m_Instance = nullptr;
    if (previous && m_Shader) previous->RemoveShaderParams(m_Shader);
    m_Instance = instance;
    if (instance && m_Shader) instance->AddShaderParams(m_Shader, this);
}
