// The AI entity's data model: its place in its context's target list, the life-state rule of
// SetMode, dummies, what reading a level file does (and that reading it twice changes nothing),
// the quick-save members, and the vocabulary the AI registers (enumerations, builders, kinds).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "ai/AICamera.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIEntity.h"
#include "ai/AIEntityHealthAction.h"
#include "ai/AIEntityNonPhysicalPresence.h"
#include "ai/AIRegistrations.h"
#include "ai/AITrigger.h"
#include "ai/AIWaypoint.h"
#include "ai/humans/AIHuman.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "models/ModelDetailDynamic.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"
#include "world/Collider.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AITestEntity);

namespace {

using namespace models_test;

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class AIEntityTest : public ModelsTest {
protected:
    // An entity with a unit box at the point, in the root context.
    static AITestEntity* Place(const Vec3& at) {
        auto* entity = new AITestEntity;
        entity->SetModelBox(Box({-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}));
        entity->SetPosition(at);
        return entity;
    }
    static PQVariable* EntityMember(AIEntity& entity, const char* name) {
        return entity.GetVariableSet()->FindAs<PQVariableSet>("AIEntity")->Find(name);
    }
    static PQVariableSet* QuickSave(AIEntity& entity) {
        return entity.GetVariableSet()
            ->FindAs<PQVariableSet>("AIEntity")
            ->FindAs<PQVariableSet>("QUICKSAVE_AIEntity");
    }
    static std::string TextOf(Abstract& object) {
        std::ostringstream out;
        object.WriteText(out, 0);
        return out.str();
    }
    size_t Listed() const { return m_Root->GetAIEntities().size(); }
};

TEST_F(AIEntityTest, StandsInItsContextsTargetListUnlessDummy) {
    auto* room = new WorldObjectContext;
    room->GetWorldBox() = Box({0, 0, 0}, {10, 10, 10});
    m_Root->AddChild(room);

    AITestEntity* scout = Place({1, 1, 1});
    // A dummy stands outside the world: moving it files it nowhere.
    auto* dummy = new AITestEntity;
    dummy->SetDummyEntity(true);
    dummy->SetModelBox(Box({0, 0, 0}, {1, 1, 1}));
    dummy->SetPosition({3, 3, 3});
    EXPECT_EQ(dummy->GetContext(), nullptr);
    EXPECT_EQ(room->GetAIEntities().size(), 1u);

    std::vector<WorldObject*> out;
    EXPECT_TRUE(
        WorldQueryManager::Instance().GenerateObjectList(out, Box({0, 0, 0}, {5, 5, 5}), 1));
    EXPECT_EQ(out, std::vector<WorldObject*>{scout});

    // Moving out of the room moves it to the root's list; destruction leaves it.
    scout->SetPosition({20, 1, 1});
    EXPECT_TRUE(room->GetAIEntities().empty());
    EXPECT_EQ(Listed(), 1u);
    delete scout;
    EXPECT_EQ(Listed(), 0u);
    delete dummy;
}

// The entity mark the colliders read stands for the cast it replaced on every kind of object:
// a plain object, a waypoint, a model with an entity's bases but no entity part, and entities
// of three classes. A mark left off a class, or one a non-entity carries, shows here.
TEST_F(AIEntityTest, TheEntityMarkAnswersAsTheCastDoes) {
    std::vector<std::unique_ptr<WorldObject>> objects;
    objects.push_back(std::make_unique<WorldObject>());
    objects.push_back(std::make_unique<AIWaypoint>());
    objects.push_back(std::make_unique<ModelDetailDynamic>());
    objects.push_back(std::make_unique<AITestEntity>(AITYPEID_BUG));
    objects.push_back(std::make_unique<AICamera>());
    objects.push_back(std::make_unique<AIEntityNonPhysicalPresence>());
    AITestKindHost host;
    for (const auto& object : objects) {
        WorldObject* o = object.get();
        auto* cast = dynamic_cast<AIEntity*>(o);
        EXPECT_EQ(o->IsEntity(), cast != nullptr) << o->GetClassKey().GetText();
        EXPECT_EQ(AIEntity::From(o), cast) << o->GetClassKey().GetText();
        EXPECT_EQ(AIEntity::From(static_cast<const WorldObject*>(o)), cast) << o->GetClassKey().GetText();
        EXPECT_EQ(host.IsA(o, AITYPEID_BUG), cast && cast->IsA(AITYPEID_BUG)) << o->GetClassKey().GetText();
    }
    EXPECT_EQ(AIEntity::From(static_cast<WorldObject*>(nullptr)), nullptr);
    EXPECT_TRUE(host.IsA(objects[3].get(), AITYPEID_BUG));
}

// SetMode: free below IMMOBILE, forward only from there.
TEST_F(AIEntityTest, SetModeMovesFreelyWhileMobileAndOnlyForwardAfter) {
    const struct {
        eAIMode from, to, want;
    } cases[] = {
        {AIMODE_DEAD, AIMODE_MOVING, AIMODE_DEAD},
        {AIMODE_FIGHTING, AIMODE_STILL, AIMODE_STILL},
        {AIMODE_IMMOBILE, AIMODE_DYING, AIMODE_DYING},
        {AIMODE_IMMOBILE, AIMODE_STILL, AIMODE_IMMOBILE},
        {AIMODE_STILL, AIMODE_IMMOBILE, AIMODE_IMMOBILE},
        {AIMODE_DYING, AIMODE_RAGDOLL, AIMODE_RAGDOLL},
        {AIMODE_DESTROYED, AIMODE_DEAD, AIMODE_DESTROYED},
        {AIMODE_RAGDOLL, AIMODE_RAGDOLL, AIMODE_RAGDOLL},
    };
    for (const auto& c : cases) {
        AITestEntity entity;
        entity.SetMode(c.from);
        ASSERT_EQ(entity.GetMode(), c.from);
        entity.SetMode(c.to);
        EXPECT_EQ(entity.GetMode(), c.want) << c.from << " -> " << c.to;
    }
}

TEST_F(AIEntityTest, ADeadEntityCannotBeActivatedAndLeavesTheTargetList) {
    AITestEntity* entity = Place({0, 0, 0});
    EXPECT_EQ(Listed(), 1u);
    entity->SetActive(false);
    EXPECT_EQ(Listed(), 0u);
    entity->SetMode(AIMODE_DEAD);
    entity->SetActive(true);
    EXPECT_FALSE(entity->IsActive());
    EXPECT_EQ(Listed(), 0u);
}

// Activation in play builds the body and starts play before the entity is listed; outside play
// only the listing follows.
TEST_F(AIEntityTest, ActivationInPlayStartsTheEntityAgain) {
    for (int phase : {PHASE_RUNNING, PHASE_BUILDING}) {
        ObjectRegistry::Instance().SetPhase(phase);
        AITestEntity* entity = Place({0, 0, 0});
        entity->SetActive(false);
        entity->SetActive(true);
        EXPECT_EQ(entity->builds, phase == PHASE_RUNNING ? 1 : 0);
        EXPECT_EQ(entity->starts, phase == PHASE_RUNNING ? 1 : 0);
        EXPECT_TRUE(entity->IsRegisteredAsTarget());
        delete entity;
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

TEST_F(AIEntityTest, AnUntargettableEntityNeverJoinsTheTargetList) {
    AITestEntity* entity = Place({0, 0, 0});
    entity->SetTargettable(false);
    EXPECT_EQ(Listed(), 0u);
    entity->SetActive(false);
    entity->SetActive(true);
    entity->SetPosition({1500, 0, 0});  // out of the world
    entity->SetPosition({0, 0, 0});     // and into it again
    EXPECT_TRUE(entity->GetContext());
    EXPECT_EQ(Listed(), 0u);
    entity->SetTargettable(true);
    EXPECT_EQ(Listed(), 1u);

    // Outside any context the flag alone changes.
    AITestEntity loose;
    loose.SetTargettable(false);
    EXPECT_FALSE(loose.IsTargettable());
    EXPECT_FALSE(loose.IsRegisteredAsTarget());
}

TEST_F(AIEntityTest, SetDummyEntityActsOnlyOnAChange) {
    AITestEntity* entity = Place({0, 0, 0});
    WorldObjectContext* context = entity->GetContext();
    entity->SetDummyEntity(false);
    EXPECT_EQ(entity->dummyChanges, 0);
    EXPECT_EQ(entity->GetContext(), context);

    entity->SetDummyEntity(true);
    EXPECT_EQ(entity->dummyChanges, 1);
    EXPECT_EQ(entity->GetContext(), nullptr);
    EXPECT_FALSE(entity->IsActive());
    EXPECT_EQ(entity->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    EXPECT_EQ(Listed(), 0u);
    entity->SetDummyEntity(true);
    EXPECT_EQ(entity->dummyChanges, 1);

    entity->SetDummyEntity(false);
    EXPECT_EQ(entity->GetContext(), m_Root);
    EXPECT_EQ(entity->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    EXPECT_EQ(entity->dummyChanges, 2);
}

// While a script is built, the locked "DummyEntity" follows the field and a new dummy's "Active"
// reads false.
TEST_F(AIEntityTest, ADummyMadeWhileBuildingWritesItsVariables) {
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    AITestEntity entity;
    entity.GetVariableSet();
    entity.SetDummyEntity(true);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(EntityMember(entity, "DummyEntity")->ToString(), "1");
    EXPECT_EQ(EntityMember(entity, "Active")->ToString(), "0");
    // A script may not set the locked variable.
    EXPECT_FALSE(EntityMember(entity, "DummyEntity")->FromString("0", false));
}

TEST_F(AIEntityTest, ALevelFileReadsTheModeAsItStands) {
    Load(
        "class_AITestEntity:\n{\n\t__GUID: { \"Ashwalker\" }\n\tAIEntity:\n\t{\n"
        "\t\tMovementMode: { \"AIMODE_DEAD\" }\n\t\tAlertState: { \"AIALERT_ATTACK\" }\n\t}\n}\n");
    auto* walker = Find<AITestEntity>("Ashwalker");
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->GetMode(), AIMODE_DEAD);
    EXPECT_EQ(walker->GetAlertState(), AIALERT_ATTACK);
    EXPECT_GE(walker->alertChanges, 1);

    // DEAD to STILL, which SetMode refuses, is what the file says.
    EntityMember(*walker, "MovementMode")->FromString("AIMODE_STILL", true);
    walker->ReadVariables();
    EXPECT_EQ(walker->GetMode(), AIMODE_STILL);
    // A mode of dying or beyond leaves the target list on reading; reading a living mode
    // does not list it again (activation does).
    EXPECT_FALSE(walker->IsRegisteredAsTarget());
    walker->SetActive(false);
    walker->SetActive(true);
    EXPECT_TRUE(walker->IsRegisteredAsTarget());
    EntityMember(*walker, "MovementMode")->FromString("AIMODE_DYING", true);
    walker->ReadVariables();
    EXPECT_FALSE(walker->IsRegisteredAsTarget());
}

// The enumerations' text forms: each accepts exactly its own names.
TEST_F(AIEntityTest, TheStatePropertiesTakeOnlyTheirOwnNames) {
    AITestEntity entity;
    PQVariable* mode = EntityMember(entity, "MovementMode");
    PQVariable* alert = EntityMember(entity, "AlertState");
    EXPECT_TRUE(mode->FromString("AIMODE_DEAD", false));
    EXPECT_EQ(static_cast<PQVariableEnum<eAIMode>*>(mode)->Get(), AIMODE_DEAD);
    EXPECT_EQ(int(AIMODE_DEAD), 6);
    entity.SetMode(AIMODE_DESTROYED);
    entity.WriteVariables();
    EXPECT_EQ(mode->ToString(), "AIMODE_DESTROYED");

    EXPECT_TRUE(alert->FromString("AIALERT_ALERT", false));
    EXPECT_FALSE(alert->FromString("AIMODE_STILL", false));
    EXPECT_EQ(alert->ToString(), "AIALERT_ALERT");
    EXPECT_FALSE(alert->FromString("AIALERT_PANIC", false));
    EXPECT_EQ(alert->ToString(), "AIALERT_ALERT");
}

// References of the wrong kind are dropped with the diagnostic of their kind of reference.
TEST_F(AIEntityTest, ReferencesOfTheWrongKindAreDropped) {
    Load(
        "class_AIWaypoint:\n{\n\t__GUID: { \"Kiln_Point\" }\n}\n"
        "class_AITrigger:\n{\n\t__GUID: { \"Kiln_Trigger\" }\n}\n"
        "class_AIEntityHealthAction:\n{\n\t__GUID: { \"Kiln_Wounded\" }\n}\n"
        "class_AITestEntity:\n{\n\t__GUID: { \"Kiln_Keeper\" }\n}\n");
    const struct {
        const char* member;
        const char* text;
        const char* diagnostic;  // none: no diagnostic
    } cases[] = {
        {"Next_Waypoint", "Kiln_Trigger",
         "Trying to set waypoint for unknown object: Kiln_Trigger"},
        {"Prev_Waypoint", "Kiln_Keeper", "Trying to set waypoint for unknown object: Kiln_Keeper"},
        {"Target", "Kiln_Point", "Trying to set target for unknown object: Kiln_Point"},
        {"Group", "Kiln_Point", nullptr},
        {"Next_Waypoint", "Nowhere", nullptr},
    };
    for (const auto& c : cases) {
        auto* entity = new AITestEntity;
        EntityMember(*entity, c.member)->FromString(c.text, true);
        const uint64_t before = GetAIDiagnosticCount();
        entity->ReadVariables();
        EXPECT_EQ(entity->GetNextWaypoint(), nullptr);
        EXPECT_EQ(entity->GetPrevWaypoint(), nullptr);
        EXPECT_EQ(entity->GetTarget(), nullptr);
        EXPECT_EQ(entity->GetGroup(), nullptr);
        if (c.diagnostic) {
            EXPECT_EQ(GetLastAIDiagnostic(), c.diagnostic);
        } else {
            EXPECT_EQ(GetAIDiagnosticCount(), before) << c.member << " " << c.text;
        }
        delete entity;
    }
    // A health action list keeps the health actions, in order, and skips the rest.
    auto* entity = new AITestEntity;
    auto* list = EntityMember(*entity, "HealthActions")->AsList();
    list->Append("Kiln_Trigger", true);
    list->Append("Kiln_Wounded", true);
    entity->ReadVariables();
    EXPECT_EQ(GetLastAIDiagnostic(), "Trying to set action for unknown object: Kiln_Trigger");
    ASSERT_EQ(entity->GetHealthActions().size(), 1u);
    EXPECT_EQ(entity->GetHealthActions()[0], Find<AIEntityHealthAction>("Kiln_Wounded"));
    delete entity;
}

// The loader reads every object twice: the second reading finds the object as the first left it.
TEST_F(AIEntityTest, ReadingTwiceGivesTheSameObject) {
    Load(
        "class_AIWaypoint:\n{\n\t__GUID: { \"Ember_1\" }\n\tNextWaypoint: { \"Ember_2\" }\n"
        "\tTriggers: { [ \"Ember_Trigger\" ] }\n\tPos:\n\t{\n\t\tx: { \"4\" }\n\t}\n}\n"
        "class_AIWaypoint:\n{\n\t__GUID: { \"Ember_2\" }\n}\n"
        "class_AIMultiLinkWaypoint:\n{\n\t__GUID: { \"Ember_Fork\" }\n"
        "\tLinkedWaypoints: { [ \"Ember_Fork\" , \"Ember_Spur\" ] }\n}\n"
        "class_AIMultiLinkWaypoint:\n{\n\t__GUID: { \"Ember_Spur\" }\n"
        "\tLinkedWaypoints: { [ \"Ember_Fork\" ] }\n}\n"
        "class_AITrigger:\n{\n\t__GUID: { \"Ember_Trigger\" }\n\tTimesToTrigger: { \"2\" }\n"
        "\tActions: { [ \"Ember_Nothing\" ] }\n}\n"
        "class_AIEntityHealthAction:\n{\n\t__GUID: { \"Ember_Wounded\" }\n"
        "\tTriggerPercentage: { \"50\" }\n}\n"
        "class_AITestEntity:\n{\n\t__GUID: { \"Ember_Scout\" }\n\tAIEntity:\n\t{\n"
        "\t\tNext_Waypoint: { \"Ember_1\" }\n\t\tTarget: { \"Ember_Watcher\" }\n"
        "\t\tHealthActions: { [ \"Ember_Wounded\" ] }\n\t\tHealth: { \"0.75\" }\n\t}\n}\n"
        "class_AITestEntity:\n{\n\t__GUID: { \"Ember_Watcher\" }\n}\n"
        "class_AICamera:\n{\n\t__GUID: { \"Ember_Eye\" }\n\tFollow Target: { \"1\" }\n"
        "\tTarget: { \"Ember_1\" }\n\tMovement_Speed: { \"3\" }\n}\n"
        "class_AIEntityNonPhysicalPresence:\n{\n\t__GUID: { \"Ember_Voice\" }\n}\n");
    const char* names[] = {"Ember_1",       "Ember_2",       "Ember_Fork",  "Ember_Spur",
                           "Ember_Trigger", "Ember_Wounded", "Ember_Scout", "Ember_Watcher",
                           "Ember_Eye",     "Ember_Voice"};
    auto* fork = Find<AIMultiLinkWaypoint>("Ember_Fork");
    auto* scout = Find<AITestEntity>("Ember_Scout");
    auto* eye = Find<AICamera>("Ember_Eye");
    ASSERT_TRUE(fork && scout && eye);
    const size_t listed = Listed();
    const Vec3 offset = eye->GetTargetOffset();
    for (const char* name : names) {
        Abstract* object = ObjectRegistry::Instance().FindByName(name);
        ASSERT_NE(object, nullptr) << name;
        const std::string first = TextOf(*object);
        object->ReadVariables();
        EXPECT_EQ(TextOf(*object), first) << name;
    }
    EXPECT_EQ(fork->GetLinks().size(), 2u);
    EXPECT_EQ(scout->GetHealthActions().size(), 1u);
    EXPECT_EQ(scout->GetTarget(), Find<AIEntity>("Ember_Watcher"));
    EXPECT_EQ(scout->GetNextWaypoint(), Find<AIWaypoint>("Ember_1"));
    EXPECT_EQ(Listed(), listed);
    EXPECT_EQ(eye->GetTargetOffset(), offset);
    EXPECT_EQ(eye->GetMovementSpeed(), 3.0f);
    EXPECT_TRUE(Find<AIEntityNonPhysicalPresence>("Ember_Voice")->IsDummy());
}

// A quick save of a dummy carries none of its members; reading one in phase 5 restores the
// aggressor's watch.
TEST_F(AIEntityTest, QuickSaveMembersAreWrittenForLiveEntitiesAndReadInPhaseFive) {
    auto* attacker = Place({5, 0, 0});
    attacker->SetName("Quarry_Raider");
    for (bool dummy : {true, false}) {
        AITestEntity* entity = Place({0, 0, 0});
        entity->SetAggressor(attacker);
        entity->SetNextVulnerability(0.5f);
        entity->SetDummyEntity(dummy);
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
        entity->WriteVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        PQVariableSet* quickSave = QuickSave(*entity);
        EXPECT_EQ(quickSave->Find("m_pAggressor")->ToString(), dummy ? "" : "Quarry_Raider");
        EXPECT_EQ(quickSave->Find("m_bNextVulnerabilityIsSet")->ToString(), dummy ? "0" : "1");
        EXPECT_EQ(quickSave->GetLockState(), 2);
        delete entity;
    }
    // Read back into a fresh entity.
    AITestEntity* restored = Place({0, 0, 0});
    PQVariableSet* quickSave = QuickSave(*restored);
    quickSave->Find("m_pAggressor")->FromString("Quarry_Raider", true);
    quickSave->Find("m_fNextVulnerability")->FromString("0.25", true);
    quickSave->Find("m_bNextVulnerabilityIsSet")->FromString("1", true);
    restored->ReadVariables();  // outside phase 5 the members are not read
    EXPECT_EQ(restored->GetAggressor(), nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    restored->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(restored->GetAggressor(), attacker);
    restored->ApplyNextVulnerability();
    EXPECT_EQ(restored->GetVulnerability(), 0.25f);
    delete attacker;
    EXPECT_EQ(restored->GetAggressor(), nullptr);
}

// The target and the aggressor are watched; the target's loss leaves the last position seen.
TEST_F(AIEntityTest, TheTargetAndTheAggressorClearThemselvesWhenTheyGo) {
    AITestEntity* hunter = Place({0, 0, 0});
    AITestEntity* quarry = Place({7, 0, 2});
    AITestEntity* raider = Place({-3, 0, 0});
    hunter->SetTarget(quarry, true);
    hunter->SetAggressor(raider);
    EXPECT_EQ(hunter->GetLastTargetPosition(), (Vec3{7, 0, 2}));
    hunter->SetTarget(quarry, false);
    EXPECT_FALSE(hunter->CanSeeTarget());
    delete quarry;
    EXPECT_EQ(hunter->GetTarget(), nullptr);
    EXPECT_TRUE(hunter->CanSeeTarget());
    EXPECT_EQ(hunter->GetLastTargetPosition(), (Vec3{7, 0, 2}));
    EXPECT_EQ(hunter->GetAggressor(), raider);
    delete raider;
    EXPECT_EQ(hunter->GetAggressor(), nullptr);
}

TEST_F(AIEntityTest, GroupAndMemberIdAreSetTogether) {
    AITestEntity entity;
    const int reads = entity.variableReads;
    entity.SetGroupAndMemberId(nullptr, 3);
    EXPECT_EQ(entity.GetMemberId(), 3);
    EXPECT_EQ(entity.variableReads, reads + 1);
}

// The kinds answer IsA for their own type and those they derive from.
TEST_F(AIEntityTest, EachKindAnswersForItsOwnTypes) {
    AICamera camera;
    AIHuman human;
    AIEntityNonPhysicalPresence voice;
    const struct {
        const AIEntity* entity;
        eAITypeID type;
        bool want;
    } cases[] = {
        {&camera, AITYPEID_ENTITY, true},     {&camera, AITYPEID_CAMERA, true},
        {&camera, AITYPEID_HUMAN, false},     {&human, AITYPEID_HUMAN, true},
        {&human, AITYPEID_ENTITY, true},      {&human, AITYPEID_PLAYER, false},
        {&voice, AITYPEID_ENTITY, true},      {&voice, AITYPEID_NONPHYSICALENTITY, true},
        {&voice, AITYPEID_FAKETARGET, false}, {&voice, AITYPEID_NULL, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.entity->IsA(c.type), c.want) << c.type;
}

// A bodiless entity is read as a dummy whatever its file says.
TEST_F(AIEntityTest, ABodilessEntityIsAlwaysReadAsADummy) {
    Load(
        "class_AIEntityNonPhysicalPresence:\n{\n\t__GUID: { \"Radio_Voice\" }\n\tAIEntity:\n\t{\n"
        "\t\tDummyEntity: { \"0\" }\n\t\tActive: { \"1\" }\n\t}\n}\n");
    auto* voice = Find<AIEntityNonPhysicalPresence>("Radio_Voice");
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(voice->IsDummy());
    EXPECT_FALSE(voice->IsActive());
    EXPECT_EQ(voice->GetContext(), nullptr);
    EXPECT_EQ(voice->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
}

// The builders of the AI framework with their flags, and the shared references made by name.
TEST_F(AIEntityTest, TheAIClassesAreRegisteredWithTheirFlags) {
    const struct {
        const char* key;
        int flag;
    } cases[] = {
        {"class_AICamera", 1},
        {"class_AIEntityGeneric", 1},
        {"class_AIEntityHealthAction", 0},
        {"class_AIEntityNonPhysicalPresence", 1},
        {"class_AIFakeTarget", 1},
        {"class_AIHeightMap", 1},
        {"class_AIHotspot", 1},
        {"class_AILandMine", 1},
        {"class_AIMarkerBox", 1},
        {"class_AIMultiLinkWaypoint", 1},
        {"class_AIPickupItemHealth", 1},
        {"class_AIPickupItemObjective", 1},
        {"class_AIProjectileLauncher", 1},
        {"class_AISpawner", 0},
        {"class_AISpawnerBase", 0},
        {"class_EventAISpawn", 0},
        {"class_AISpawnerSquad", 1},
        {"class_AISpawnerVehicle", 1},
        {"class_AISpawnGroup", 1},
        {"class_AITrigger", 0},
        {"class_AITriggerBox", 1},
        {"class_AITriggerBoxOLD", 1},
        {"class_AITriggerBoxActions", 0},
        {"class_AIWaypoint", 1},
        {"class_NavigatorLink", 1},
        {"class_NavigatorNode", 1},
    };
    for (const auto& c : cases) {
        const Builder* builder = BuilderRegistry::Instance().Find(InternedName(c.key));
        ASSERT_NE(builder, nullptr) << c.key;
        EXPECT_EQ(builder->GetFlag(), c.flag) << c.key;
    }
    // The entity base is abstract and has no builder.
    EXPECT_EQ(BuilderRegistry::Instance().Find(InternedName("class_AIEntity")), nullptr);

    const auto& effects = aieffects::GetLandMineEffects();
    EXPECT_EQ(effects[0].ToString(), "NB_Resource_LandMineExplosion_Control");
    for (int i = 1; i < aieffects::kLandMineEffectCount; ++i)
        EXPECT_EQ(effects[i].ToString(), "NB_Resource_LandMineExplosion_p" + std::to_string(i));
    EXPECT_EQ(effects[3].GetResource(), nullptr);  // waits for its resource
}

}  // namespace
