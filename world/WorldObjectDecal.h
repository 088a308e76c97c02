// WorldObjectDecal: a decal lying on the world's surfaces (a blood splat, a scorch, a bullet
// hole). Its matrix places it: the centre is the translation, the surface normal the second
// row. It owns the Decal geometry cut round the centre, which the decal renderer of its zone's
// render scene draws, and it sits in its zone's decal list, which the zone's budget thins.
//
// Level decals are permanent (storage class 0) and cut when the level starts; hits and effects
// spawn temporary ones (storage class 2) only where the decals already there leave room.
#pragma once

#include <list>
#include <memory>

#include "world/WorldObjectMatrix.h"

class Decal;
class ResourceDecal;

class WorldObjectDecal : public WorldObjectMatrix {
    PQ_DECLARE_CLASS(WorldObjectDecal)
public:
    using DecalList = std::list<WorldObjectDecal*>;

    // Permanent, size -1 (drawn from the resource), identity matrix; in the package "Decals",
    // placed in the context tree, its creation time the session's game time.
    WorldObjectDecal();
    // Leaves its context; the geometry goes with it.
    ~WorldObjectDecal() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    const Matrix44& GetMatrix() const override { return m_Matrix; }
    Matrix44& GetMatrix() override { return m_Matrix; }

    void OnEnterContext() override;
    void OnLeaveContext() override;
    // The cube of edge twice the size round the centre (the resource's average size while the
    // size is still to be drawn, 1 without a resource).
    void UpdateBounds() override;
    // Cuts the geometry when the level starts; a decal in no context cuts nothing.
    void BuildCollidables() override;

    // Makes a temporary decal when the decals of the zone that holds its box cover less of its
    // volume than "TemporaryDecals_MaxOverlap": true when one was made. A negative size is
    // drawn from the resource; no live resource, a size of 0 or less or no zone: nothing.
    static bool Spawn(ResourceDecal* resource, const Vec3& centre, const Vec3& normal, float size);
    // Makes this a temporary decal at that place, its geometry cut there.
    void Place(ResourceDecal* resource, const Vec3& centre, const Vec3& normal, float size);
    void SetPermanent(bool permanent) { m_Permanent = permanent; }
    bool IsPermanent() const { return m_Permanent; }

    // The resource while it lives and is a decal resource; none otherwise.
    ResourceDecal* GetResource() const;
    float GetSize() const { return m_Size; }
    double GetCreationTime() const { return m_CreationTime; }
    void SetCreationTime(double time) { m_CreationTime = time; }
    Vec3 GetCentre() const;
    Vec3 GetNormal() const;
    const Decal* GetGeometry() const { return m_Geometry.get(); }

    // The rows the matrix takes from a centre and a normal: N x T, N, T = (1, 0, 0) x N, the
    // centre (neither axis normalised).
    static Matrix44 MatrixFrom(const Vec3& centre, const Vec3& normal);
    // A negative size becomes SizeAverage + SizeRange x (0.5 - u), u one draw in [0, 1).
    static float DrawSize(const ResourceDecal& resource, float size);

    // Where the effect quality comes from (the session's host); 2 (no lifetimes) without one.
    static void SetEffectQualitySource(int (*source)());
    static int GetEffectQuality();

private:
    friend class WorldObjectContext;
    // The zone is being destroyed with the decal still listed: out of its lists, no more.
    void ForgetContext();

    DecalList::iterator m_ListPosition{};
    WorldObjectContext* m_ListContext = nullptr;  // the context whose decal list holds it
    float m_CoverageShare = 0.0f;                 // what it added to that context's coverage
    ResourceDecal* m_Resource = nullptr;          // not counted: checked alive before use
    bool m_Permanent = true;
    Matrix44 m_Matrix;
    float m_Size = -1.0f;
    double m_CreationTime = 0.0;
    std::unique_ptr<Decal> m_Geometry;
};
