// The list of rag-doll bodies alive in the level; the session steps all of them once per
// frame. The list does not own the bodies: their parent models delete them. Entries are
// checked alive before use, so a body destroyed without leaving the list is passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GameObject;
class RagDoll;

class RagDollList {
public:
    static RagDollList* Instance();  // made on first use, kept to the end

    // Makes a rag-doll for the model and appends it; the new number of entries.
    size_t AddRagDoll(GameObject* model, bool full);
    void Add(RagDoll* ragDoll);
    // Takes out the first entry that holds the body; the body is not deleted.
    void RemoveRagDoll(RagDoll* ragDoll);
    // Update on every live entry, in list order; dead entries are dropped.
    void UpdateAll(float step);
    int32_t GetActiveCount() const;
    void Clear() { m_RagDolls.clear(); }
    // Called while a level is prepared; there is nothing to prepare.
    void Reset() {}

    size_t GetCount() const { return m_RagDolls.size(); }
    RagDoll* GetAt(size_t index) const;  // none outside the list or when the body died

private:
    std::vector<RagDoll*> m_RagDolls;  // not owned
};
