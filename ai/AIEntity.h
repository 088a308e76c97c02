// AIEntity: the base of every entity the AI moves (soldiers, bugs, the player, unseen
// speakers), a dynamic world model. This slice keeps the movement mode, the watchable part that
// lines of speech watch their speakers through, what the world needs (a living entity is in its
// context's AI entity list while it stands in the context; a dummy entity, "DummyEntity", is
// not, and reads no model properties), and the ground fitting by which bugs and flying vehicles
// align their matrix with the terrain under them.
#pragma once

#include <cstdint>

#include "ai/AIStates.h"
#include "audio/SpeechPacing.h"
#include "core/Watcher.h"
#include "resources/ResourceStringTable.h"
#include "models/ModelDetailDynamic.h"
#include "render/post/ViewZoom.h"
#include "world/WorldObjectContext.h"

class AIEntity : public ModelDetailDynamic, public Watchable {
    PQ_DECLARE_CLASS(AIEntity)
public:
    // The distance SnapToGround's ray search gives up at (the float nearest 128.001).
    static constexpr float kSnapRayDistance = 128.001007f;

    AIEntity() = default;
    // Leaves the AI entity list of its context.
    ~AIEntity() override;

    eAIMode GetMode() const { return m_Mode; }
    // A speaker's death ends its lines, waiting ones too.
    void SetMode(eAIMode mode) {
        if (mode != m_Mode) SpeechPacing::NoteChange();
        m_Mode = mode;
    }

    void OnEnterContext() override;
    void OnLeaveContext() override;

    bool IsDummy() const { return m_Dummy; }
    // Takes effect at the next entry into a context.
    void SetDummy(bool dummy) { m_Dummy = dummy; }
    bool IsDummyEntity() const override { return m_Dummy; }

    // ---- Character name: the string-table entry whose text captions show as the speaker's
    // name. Kinds without one answer a shared empty reference and ignore a new one.
    virtual const ResourcePtr<ResourceStringTable>& GetCharacterNames() const;
    virtual void PickCharacterName(const ResourcePtr<ResourceStringTable>& entry);
    // The name's text; empty without a table.
    std::wstring GetCharacterNameText() const;

    // How the view through the entity's eyes is magnified, as the HUD's zoom effect reads it:
    // an entity that does not zoom answers factor 1 and no flag (the player asks its weapon).
    virtual ViewZoomRecord GetViewZoom() const { return {}; }

    // ---- Ground fitting: terrain-only probes; false (and `out` undefined) when the ground
    // cannot be found or gives no plane.
    // A matrix on the ground points under the four corners (+-halfWidth along the right axis,
    // +-halfLength along the forward axis) of `matrix` (the own matrix when none).
    bool ComputeGroundMatrix(Matrix44& out, float halfWidth, float halfLength, const Matrix44* matrix = nullptr);
    // A matrix on the ground straight under `matrix`, searching up to `distance` above and
    // below, upright along the ground's normal.
    bool ComputeGroundMatrixByRay(Matrix44& out, const Matrix44* matrix, float distance);
    // Places the entity on the ground under it; the matrix stays as it was on failure.
    bool SnapToGround();

protected:
    // "Name", a string-table entry, for the kinds that carry a character name: declared with
    // the field's default ("Table:Key"), read into the field (a key read without its table keeps
    // the field's table), written from it.
    static constexpr const char* kCharacterNameTable = "CharacterNames_StringTable";
    static void DeclareCharacterName(PQVariableSet* set, const ResourcePtr<ResourceStringTable>& name);
    static void ReadCharacterName(PQVariableSet* set, ResourcePtr<ResourceStringTable>& name);
    static void WriteCharacterName(PQVariableSet* set, const ResourcePtr<ResourceStringTable>& name);

private:
    // Terrain probe from a to b; the hit point and normal.
    bool Probe(const Vec3& from, const Vec3& to, WorldObject* spared, Vec3& point, Vec3& normal, int levelBias);
    // The arc probes around the cached position, from `start` downwards along the arc.
    bool ArcProbe(const Vec3& start, const Vec3& up, Vec3& point, Vec3& normal, int levelBias);

    eAIMode m_Mode = AIMODE_STILL;
    WorldObjectContext* m_ListedIn = nullptr;
    WorldObject::ObjectList::iterator m_AIPosition{};
    bool m_Dummy = false;
};
