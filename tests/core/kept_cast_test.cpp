#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "core/Abstract.h"
#include "core/KeptCast.h"
#include "core/ObjectRegistry.h"

namespace {

class Stone : public Abstract {
    PQ_DECLARE_CLASS(Stone)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    int weight = 1;
};

class Boulder : public Stone {
    PQ_DECLARE_CLASS(Boulder)
};

class Reed : public Abstract {
    PQ_DECLARE_CLASS(Reed)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
};

// A second polymorphic base in front of the Abstract part: the Abstract part lies away from the
// object's start, and a cast to Glint crosses from one base to the other.
struct Glint {
    virtual ~Glint() = default;
    double shine[3] = {1, 2, 3};
};

class Geode : public Glint, public Boulder {
    PQ_DECLARE_CLASS(Geode)
};

// Many classes of one shape, more than the kept answers of a target class.
template <int N>
class Pebble : public Stone {
    PQ_DECLARE_CLASS(Pebble)
};

template <class T>
T* Plain(Abstract* object) {
    return dynamic_cast<T*>(object);
}

}  // namespace

TEST(KeptCast, GivesWhatTheCastGivesForEveryClassAndEveryTargetAgainAndAgain) {
    std::vector<std::unique_ptr<Abstract>> objects;
    objects.push_back(std::make_unique<Stone>());
    objects.push_back(std::make_unique<Boulder>());
    objects.push_back(std::make_unique<Reed>());
    objects.push_back(std::make_unique<Geode>());
    objects.push_back(std::make_unique<Geode>());
    objects.push_back(std::make_unique<Pebble<0>>());
    // Three rounds: the first fills the answers, the later ones read them, in an order where each
    // target class meets every object class in turn.
    for (int round = 0; round < 3; ++round)
        for (const auto& object : objects) {
            Abstract* a = object.get();
            EXPECT_EQ(KeptCast<Stone>(a), Plain<Stone>(a));
            EXPECT_EQ(KeptCast<Boulder>(a), Plain<Boulder>(a));
            EXPECT_EQ(KeptCast<Reed>(a), Plain<Reed>(a));
            EXPECT_EQ(KeptCast<Geode>(a), Plain<Geode>(a));
            EXPECT_EQ(KeptCast<Glint>(a), Plain<Glint>(a));
            EXPECT_EQ(KeptCast<Abstract>(a), a);
        }
    EXPECT_EQ(KeptCast<Stone>(static_cast<Abstract*>(nullptr)), nullptr);
    // The crossing cast lands on the Glint part of each geode, not on the first geode's.
    Glint* second = KeptCast<Glint>(objects[4].get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, static_cast<Glint*>(static_cast<Geode*>(objects[4].get())));
    EXPECT_EQ(second->shine[2], 3.0);
}

TEST(KeptCast, AnObjectMadeWhereAnotherDiedIsSeenForItsOwnClass) {
    // One block of memory holds in turn a boulder, a reed and a geode: the same address, three
    // classes, and the Abstract part of the geode away from the block's start.
    alignas(Geode) unsigned char block[sizeof(Geode) + sizeof(Boulder) + sizeof(Reed)];
    Abstract* boulder = new (block) Boulder;
    EXPECT_EQ(KeptCast<Boulder>(boulder), static_cast<Boulder*>(boulder));
    EXPECT_EQ(KeptCast<Stone>(ObjectRegistry::Instance().FindLive(boulder)), static_cast<Stone*>(boulder));
    boulder->~Abstract();
    Abstract* reed = new (block) Reed;
    EXPECT_EQ(KeptCast<Boulder>(reed), nullptr);
    EXPECT_EQ(KeptCast<Stone>(ObjectRegistry::Instance().FindLive(reed)), nullptr);
    reed->~Abstract();
    auto* geode = new (block) Geode;
    Abstract* part = geode;
    EXPECT_NE(static_cast<void*>(part), static_cast<void*>(block));
    EXPECT_EQ(KeptCast<Boulder>(part), static_cast<Boulder*>(geode));
    EXPECT_EQ(KeptCast<Stone>(ObjectRegistry::Instance().FindLive(part)), static_cast<Stone*>(geode));
    EXPECT_EQ(KeptCast<Glint>(part), static_cast<Glint*>(geode));
    geode->~Geode();
    // Dead, the registry answers none whatever the kept answers say.
    EXPECT_EQ(KeptCast<Stone>(ObjectRegistry::Instance().FindLive(part)), nullptr);
}

TEST(KeptCast, MoreClassesThanKeptAnswersStillCastRight) {
    std::vector<std::unique_ptr<Abstract>> objects;
    [&objects]<int... N>(std::integer_sequence<int, N...>) {
        (objects.push_back(std::make_unique<Pebble<N>>()), ...);
    }(std::make_integer_sequence<int, 40>{});
    objects.push_back(std::make_unique<Reed>());
    for (int round = 0; round < 2; ++round)
        for (const auto& object : objects) {
            Abstract* a = object.get();
            EXPECT_EQ(KeptCast<Stone>(a), Plain<Stone>(a));
            EXPECT_EQ(KeptCast<Pebble<7>>(a), Plain<Pebble<7>>(a));
        }
}
