// The diagnostic dot systems (a matrix's origin and axes, an oriented box's corners and edges)
// and the hit-flash resource whose render type they draw with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ObjectRegistry.h"
#include "game/objects/GameObjectList.h"
#include "packages/ScriptLoader.h"
#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"
#include "particles/systems/ParticleSystemMatrix_DEBUG.h"
#include "particles/systems/ParticleSystemOABB_DEBUG.h"

namespace {

// Keeps an object list current for as long as a test creates and deletes systems.
class DebugSystemsTest : public ::testing::Test {
protected:
    void SetUp() override { GameObjectList::SetCurrent(&m_Objects); }
    void TearDown() override {
        // Whatever a test left behind is destroyed while the list is still current.
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
    }
    GameObjectList m_Objects;
};

TEST_F(DebugSystemsTest, TheIdentityShowsItsOriginAndAxesToFifteenSixteenths) {
    auto* system = new ParticleSystemMatrix_DEBUG;
    EXPECT_EQ(system->GetStorageClass(), GameObject::STORAGE_TRANSIENT);
    const Matrix44 identity;
    system->SetColour(0xFF123456u);
    system->SetMatrix(&identity);
    EXPECT_TRUE(system->IsActive());
    const auto& dots = system->GetDots();
    // One dot for the origin and 16 for each of three axes: 1 + 3 * 16 = 49.
    ASSERT_EQ(dots.size(), 49u);
    // For the identity both widths carry a factor of the square root of 3, about 1.732: the
    // origin's dot is about 0.173 wide and an axis dot about 0.087.
    const float n = std::sqrt(3.0f);
    EXPECT_FLOAT_EQ(dots[0].m_Width, 0.1f * n);
    EXPECT_EQ(dots[0].m_Colour, 0xFF123456u);
    const uint32_t colours[3] = {0xFFFF4040u, 0xFF40FF40u, 0xFF4040FFu};
    for (int axis = 0; axis < 3; ++axis) {
        // The axes follow the origin's dot in blocks of 16, so their last dots are at 16, 32 and
        // 48. Dots stand 1/16 apart starting from 0, which puts the last at 15/16 and leaves the
        // tip at 1 without one.
        const ParticleMoving& last = dots[size_t(1 + axis * 16 + 15)];
        const float along[3] = {last.m_Position.x, last.m_Position.y, last.m_Position.z};
        EXPECT_FLOAT_EQ(along[axis], 15.0f / 16.0f);
        EXPECT_FLOAT_EQ(last.m_Width, 0.05f * n);
        EXPECT_EQ(last.m_Colour, colours[axis]);
        EXPECT_FLOAT_EQ(dots[size_t(1 + axis * 16)].m_Position.x, 0.0f) << "each axis starts at the origin";
    }
    // A moved matrix is followed each frame.
    Matrix44 moved;
    // Row 3 of the matrix holds the translation, so this element is the y position.
    moved.m[3][1] = 4.0f;
    system->SetMatrix(&moved);
    // The matrix is changed after it was handed over and no second SetMatrix follows. The dot
    // still reaches 6, so the system keeps the pointer and reads it in Process; the matrix must
    // outlive that use.
    moved.m[3][1] = 6.0f;
    system->Process();
    EXPECT_FLOAT_EQ(system->GetDots()[0].m_Position.y, 6.0f);
    delete system;
}

TEST_F(DebugSystemsTest, WithoutAMatrixItDrawsTheIdentityOnceAndStops) {
    auto* system = new ParticleSystemMatrix_DEBUG;
    system->SetMatrix(nullptr);
    EXPECT_FALSE(system->IsActive());
    // Dot 16 is the last on the x axis. Its place shows that the dots were built from an identity
    // even though the system is inactive.
    EXPECT_FLOAT_EQ(system->GetDots()[16].m_Position.x, 15.0f / 16.0f);
    // This one is never given a matrix at all, so Process itself has to cope with having none.
    auto* idle = new ParticleSystemMatrix_DEBUG;
    idle->Process();
    EXPECT_FALSE(idle->IsActive()) << "processed without a matrix, it stops";
    delete system;
    delete idle;
}

TEST_F(DebugSystemsTest, ABoxHasNinetyTwoDotsCarriedByItsMatrix) {
    auto* system = new ParticleSystemOABB_DEBUG;
    Matrix44 carrier;
    carrier.m[3][0] = 10.0f;
    system->SetBox(&carrier, {0, 0, 0}, {1, 2, 2}, 0xFF00FF00u);
    const auto& dots = system->GetDots();
    // Eight corners and seven dots inside each of the twelve edges: 8 + 12 * 7 = 92.
    ASSERT_EQ(dots.size(), 92u);
    for (const ParticleMoving& dot : dots) {
        EXPECT_FLOAT_EQ(dot.m_Width, 0.15f);
        EXPECT_EQ(dot.m_Colour, 0xFF00FF00u);
    }
    // The corners first, x then y then z: the last is the maximum.
    EXPECT_EQ(dots[7].m_Velocity.x, 1.0f);
    // The velocity field holds the dot's place within the box, before the matrix is applied.
    // Corner 7 is the maximum (1, 2, 2), and an eighth of the edge of length 2 along z is 0.25.
    EXPECT_EQ(dots[7].m_Velocity.z, 2.0f);
    EXPECT_FLOAT_EQ(dots[8].m_Velocity.z, 0.25f) << "the first edge dot an eighth along z";
    system->Process();
    // Process carries the box place into the world: corner x 1 plus the matrix's 10 gives 11.
    EXPECT_FLOAT_EQ(system->GetDots()[7].m_Position.x, 11.0f);
    EXPECT_TRUE(system->IsActive());
    // Dots with no matrix to carry them: the system stops.
    system->SetBox(nullptr, {0, 0, 0}, {1, 1, 1}, 0xFFFFFFFFu);
    // The stop is checked after Process, which is where a system without a matrix gives up.
    system->Process();
    EXPECT_FALSE(system->IsActive());
    delete system;
}

TEST_F(DebugSystemsTest, TheHitFlashResourceReadsItsTypeAndBothRectangles) {
    auto* fresh = new ResourceParticleMoritiaMk4HitFlash;
    // A new resource covers the whole texture, with upper limits of 1, and has no particle type.
    EXPECT_EQ(fresh->m_Flash.maxU, 1.0f);
    EXPECT_EQ(fresh->m_Spray.maxV, 1.0f);
    EXPECT_EQ(fresh->m_ParticleType.Get(), nullptr);
    delete fresh;
    LoadedObjectList().clear();
    ASSERT_TRUE(LoadScriptText("flash.resources",
                               "class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Flare\" }\n}\n"
                               "class_ResourceParticleMoritiaMk4HitFlash:\n{\n\t__GUID: { \"Flash_Ashen\" }\n"
                               "\tParticleType: { \"Type_Flare\" }\n"
                               "\tFlashTexCoord:\n\t{\n\t\tMax_u: { \"0.5\" }\n\t}\n"
                               "\tSprayTexCoord:\n\t{\n\t\tMin_v: { \"0.5\" }\n\t}\n}\n"));
    // Reflection turns the loaded text into field values and resolves the name Type_Flare to the
    // object loaded with it.
    ReflectLoadedObjects(false);
    LoadedObjectList().clear();
    auto* flash = dynamic_cast<ResourceParticleMoritiaMk4HitFlash*>(ObjectRegistry::Instance().FindByName("Flash_Ashen"));
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->GetKeyName(), std::string("MoritiaMk4HitFlash_Resource"));
    // The text sets one limit in each rectangle. The limits it leaves out keep their defaults, so
    // minU stays 0 beside a maxU of 0.5.
    EXPECT_EQ(flash->m_Flash.maxU, 0.5f);
    EXPECT_EQ(flash->m_Flash.minU, 0.0f);
    EXPECT_EQ(flash->m_Spray.minV, 0.5f);
    ASSERT_NE(flash->m_ParticleType.Get(), nullptr);
    EXPECT_EQ(flash->m_ParticleType.Get()->GetName(), "Type_Flare");
}

}  // namespace
