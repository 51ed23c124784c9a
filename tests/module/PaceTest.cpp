#include "module/Pace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vidplay2::escalationFor;
using vidplay2::kMostEscalation;
using vidplay2::Pace;
using vidplay2::paceFor;
using vidplay2::PlayCost;
using vidplay2::Skip;

TEST(Pace, SkipsMoreAsTheSpeedRisesAndNeverAtNormalSpeedOrSlower) {
    struct Case {
        double speed;
        int escalation;
        Skip skip;
        bool sound;
    };
    const Case cases[] = {
        {0.25, 2, Skip::None, true},    {1.0, 2, Skip::None, true},   {2.0, 0, Skip::None, true},
        {2.0, 1, Skip::NonRef, true},   {2.0, 2, Skip::NonKey, true}, {3.0, 0, Skip::NonRef, true},
        {4.0, 0, Skip::NonRef, true},   {4.0, 5, Skip::NonKey, true}, {4.5, 0, Skip::NonKey, false},
        {16.0, 0, Skip::NonKey, false},
    };
    for (const Case& c : cases) {
        const Pace pace = paceFor(c.speed, c.escalation);
        EXPECT_EQ(pace.skip, c.skip) << c.speed << "x, escalation " << c.escalation;
        EXPECT_EQ(pace.sound, c.sound) << c.speed << "x";
    }
}

TEST(Pace, MeasuredCostSendsASpeedTheMachineCannotDecodeToKeyFrames) {
    struct Case {
        double speed;
        double cost; // CPU seconds per second of recording
        unsigned cores;
        int escalation;
    };
    const Case cases[] = {
        // A 1080p + 720p pair on two cores: 2x fits, 4x does not.
        {2.0, 0.44, 2, 0},
        {4.0, 0.44, 2, kMostEscalation},
        // Small pictures decode at 4x with room to spare.
        {4.0, 0.13, 2, 0},
        {4.0, 0.44, 8, 0},
        // No hardware count reported: one core.
        {2.0, 0.44, 0, kMostEscalation},
        // Normal speed or slower decodes every picture however slow the machine.
        {1.0, 5.0, 1, 0},
        {0.5, 5.0, 1, 0},
        // Nothing measured yet: the lag watch decides.
        {16.0, NAN, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escalationFor(c.speed, c.cost, c.cores), c.escalation)
            << c.speed << "x at " << c.cost << " on " << c.cores;
    }
}

TEST(Pace, PlayCostIsUnknownUntilEnoughIsMeasuredAndFollowsRecentPlaying) {
    PlayCost cost;
    EXPECT_TRUE(std::isnan(cost.perSecond()));
    cost.add(0.3, 1.5);
    EXPECT_TRUE(std::isnan(cost.perSecond()));
    // Paused or stalled stretches and broken clock readings are left out.
    cost.add(0.5, 0.0);
    cost.add(NAN, 1.0);
    cost.add(-1.0, 1.0);
    cost.add(0.1, 0.5);
    EXPECT_NEAR(cost.perSecond(), 0.2, 1e-9);

    // A minute of dearer playing (another card's larger pictures) outweighs
    // what came before.
    for (int i = 0; i < 40; ++i) {
        cost.add(0.9, 1.5);
    }
    EXPECT_GT(cost.perSecond(), 0.55);
    EXPECT_LE(cost.perSecond(), 0.6);
}

} // namespace
