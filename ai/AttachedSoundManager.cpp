/*
 * Keeps one record per attached sound, keyed by the sound's address, and moves the sounds in
 * Update. For each record Update first checks the source, then the sound, and only then asks
 * FollowPosition for a place. FollowPosition tries the centre of a model component and falls back
 * to the source's own position.
 */
#include "ai/AttachedSoundManager.h"

#include "audio/AudioPlayable.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "models/WorldObjectModel.h"

void AttachedSoundManager::Attach(AudioPlayable3DExtended* sound, WorldObjectMatrix* source, int32_t component) {
    if (!sound || !source) return;
    // This creates the record or reuses the sound's earlier one. Every field is then overwritten,
    // so nothing of an old attachment remains.
    Record& record = m_Records[sound];
    record.source = source;
    record.model = dynamic_cast<WorldObjectModel*>(source);
    record.playable.Set(dynamic_cast<AudioPlayable*>(sound));
    record.component = component;
}

void AttachedSoundManager::Detach(const AudioPlayable3DExtended* sound) {
    m_Records.erase(sound);
}

const AttachedSoundManager::Record* AttachedSoundManager::Find(const AudioPlayable3DExtended* sound) const {
    auto found = m_Records.find(sound);
    return found == m_Records.end() ? nullptr : &found->second;
}

bool AttachedSoundManager::ComponentCentre(const WorldObjectModel& model, size_t component, Vec3& centre) {
    const RenModelInstance& instance = *model.GetRenderInstance();
    const RenModel* renModel = instance.GetModel();
    if (!renModel) return false;
    const std::vector<RenBounds>& boxes = renModel->GetBounds();
    const std::vector<Matrix44>& matrices = instance.GetMatrices();
    // The boxes come from the render model and the matrices from the instance, so the index is
    // checked against both.
    if (component >= boxes.size() || component >= matrices.size()) return false;
    TransformPoint(boxes[component].GetCentre(), matrices[component], centre);
    return true;
}

Vec3 AttachedSoundManager::FollowPosition(const WorldObjectMatrix& source, const WorldObjectModel* model,
                                          int32_t component) {
    if (model && component != 0) {
        if (const RenModel* renModel = model->GetRenderInstance()->GetModel()) {
            const size_t count = renModel->GetBounds().size();
            // A negative index from the level addresses no component: the first one stands in.
            size_t index = component < 0 ? 0 : size_t(component);
            // With 4 boxes, index 9 becomes 3. With none, the subtraction wraps to a huge value,
            // which the count test below keeps from being used.
            if (index >= count) index = count - 1;
            Vec3 centre;
            if (count > 0 && ComponentCentre(*model, index, centre)) return centre;
        }
    }
    return source.GetPosition();
}

void AttachedSoundManager::Update() {
    ++m_UpdateCount;
    const ObjectRegistry& registry = ObjectRegistry::Instance();
    for (auto it = m_Records.begin(); it != m_Records.end();) {
        Record& record = it->second;
        // The model pointer is the same object as the source, so this one check covers both.
        if (!registry.FindLive(record.source)) {
            // The rest wait for the next frame.
            m_Records.erase(it);
            return;
        }
        // The map key may point to a deleted sound, so it is followed only after the watched
        // pointer confirms that the sound still exists.
        AudioPlayable* playable = record.playable.Get();
        if (!playable || !playable->IsPlaying()) {
            it = m_Records.erase(it);
            continue;
        }
        // The key is the live playable's own 3-D side.
        const_cast<AudioPlayable3DExtended*>(it->first)->SetPosition(
            FollowPosition(*record.source, record.model, record.component));
        ++it;
    }
}
