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

// The answers kept for several classes taken in turn, as a model's load takes its shaders of
// seven kinds: every class is asked again and again while the others are asked in between, so
// answers that fall on one place of the table come back from its other way or are cast again,
// and neither may give another class's answer. With the objects made in one block in turn, each
// class's object lies where the one before died.
TEST(KeptCast, ClassesTakenInTurnGetTheirOwnAnswers) {
    using Make = Abstract* (*)(void*);
    std::vector<Make> makers;
    [&makers]<int... N>(std::integer_sequence<int, N...>) {
        (makers.push_back([](void* at) -> Abstract* { return new (at) Pebble<N>; }), ...);
    }(std::make_integer_sequence<int, 33>{});
    makers.push_back([](void* at) -> Abstract* { return new (at) Reed; });
    makers.push_back([](void* at) -> Abstract* { return new (at) Geode; });
    struct Case {
        const char* what;
        size_t classes;  // the first pebble classes, then a reed and a geode
        bool onePlace;   // every object made where the last one died
    };
    const Case cases[] = {
        {"two classes in turn", 2, false},
        {"seven classes in turn", 7, false},
        {"seven classes in one place", 7, true},
        {"seventeen classes in turn", 17, false},
        {"thirty-three classes in one place", 33, true},
    };
    alignas(Geode) unsigned char block[sizeof(Geode) + sizeof(Pebble<0>) + sizeof(Reed)];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Make> chosen(makers.begin(), makers.begin() + std::ptrdiff_t(c.classes));
        chosen.push_back(makers[makers.size() - 2]);
        chosen.push_back(makers.back());
        std::vector<std::unique_ptr<unsigned char[]>> places;
        for (size_t i = 0; i < chosen.size(); ++i) places.push_back(std::make_unique<unsigned char[]>(sizeof block));
        for (int round = 0; round < 4; ++round)
            for (size_t i = 0; i < chosen.size(); ++i) {
                void* at = c.onePlace ? static_cast<void*>(block) : static_cast<void*>(places[i].get());
                Abstract* a = chosen[i](at);
                EXPECT_EQ(KeptCast<Stone>(a), Plain<Stone>(a));
                EXPECT_EQ(KeptCast<Pebble<1>>(a), Plain<Pebble<1>>(a));  // fails for all but one
                EXPECT_EQ(KeptCast<Reed>(a), Plain<Reed>(a));
                EXPECT_EQ(KeptCast<Glint>(a), Plain<Glint>(a));
                EXPECT_EQ(KeptCast<Stone>(ObjectRegistry::Instance().FindLive(a)), Plain<Stone>(a));
                a->~Abstract();
                EXPECT_EQ(KeptCast<Stone>(ObjectRegistry::Instance().FindLive(a)), nullptr);
            }
    }
}
