#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/wheel/WheelPhysics.h"

namespace velmora {
namespace {

int FramesToStop(float speed, float deltaTime, float* angle = nullptr) {
    float a = 0;
    int frames = 0;
    float before = speed;
    while (true) {
        ++frames;
        before = speed;
        if (StepWheelSpin(a, speed, 0.98f, deltaTime))
            break;
    }
    // The frame that stops is the first on which the decayed speed is below 1.
    EXPECT_GE(std::fabs(before), 1.f);
    EXPECT_LT(std::fabs(before * 0.98f), 1.f);
    EXPECT_EQ(speed, 0.f);
    if (angle)
        *angle = a;
    return frames;
}

TEST(WheelSpin, AFullFlickRunsDownIn326FramesAtAnyFrameRate) {
    float angle = 0;
    EXPECT_EQ(FramesToStop(720, 1.f / 60, &angle), 326);
    // About 590 degrees in all, counter-clockwise.
    EXPECT_NEAR(angle, 587.19f - 360.f, 0.01f);
    EXPECT_EQ(FramesToStop(-720, 1.f / 60, &angle), 326);
    EXPECT_NEAR(angle, -(587.19f - 360.f), 0.01f);
    // The decay counts frames, not seconds.
    EXPECT_EQ(FramesToStop(720, 1.f / 30), 326);
    EXPECT_EQ(FramesToStop(1.02f, 1.f / 60), 1);
}

TEST(WheelSpin, AngleStaysWithinOneTurnKeepingItsSign) {
    float angle = 350, speed = 6000;
    StepWheelSpin(angle, speed, 0.98f, 1.f / 60);
    EXPECT_NEAR(angle, std::fmod(350.f + 5880.f / 60, 360.f), 1e-3f);
    angle = -350, speed = -6000;
    StepWheelSpin(angle, speed, 0.98f, 1.f / 60);
    EXPECT_LT(angle, 0.f);
    EXPECT_GT(angle, -360.f);
}

TEST(WheelFlick, SpeedFromGestureTimeWithinTheRandomBounds) {
    WheelSpinTuning t;
    struct Case {
        float pressTime, dx, maxJitter, minJitter, speed;
    };
    const std::vector<Case> cases{
        {0.1f, 50, 0, 0, 720},      // 0.1 s flick starts at 720
        {0.1f, -50, 0, 0, -720},    // finger went right: clockwise
        {0.05f, 50, 0, 0, 720},     // shorter: capped by the upper bound
        {0.05f, 50, 100, 0, 820},   // ... which the jitter lifts up to 820
        {0.0f, 50, 40, 0, 760},     // no measurable time at all
        {0.2f, 50, 0, 0, 360},      // in between: 720 / (10 × 0.2)
        {5.0f, 50, 0, 0, 30},       // very slow: never below 30
        {5.0f, -50, 0, 220, -250},  // ... nor the lower jitter
        {0.0001f, 0, 0, 0, 720},    // dx 0 counts as a leftward flick
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FlickSpeed(c.pressTime, c.dx, c.maxJitter, c.minJitter, t), c.speed, 1e-3f)
            << c.pressTime << " " << c.dx;
}

TEST(WheelDrag, SignedAngleBetweenTouchAndCentre) {
    Vec2 centre{360, 760};
    EXPECT_EQ(DragAngle({0, 0}, centre), 0.f);
    EXPECT_NEAR(DragAngle(centre, centre), 0.f, 0.1f);  // acos near 1 is coarse in float
    EXPECT_NEAR(DragAngle({1, 0}, {0, 1}), 90.f, 1e-3f);
    EXPECT_NEAR(DragAngle({0, 1}, {1, 0}), -90.f, 1e-3f);
    EXPECT_NEAR(DragAngle({-1, 0}, {1, 0}), 180.f, 1e-3f);
}

class WheelPointerPhysics : public ::testing::Test {
  protected:
    // Runs the pointer for `frames` frames against a wheel turning at a constant
    // speed; returns the ticks.
    int Run(float speed, int frames, float& angle) {
        int ticks = 0;
        for (int i = 0; i < frames; ++i) {
            angle = std::fmod(angle + speed * dt, 360.f);
            if (StepWheelPointer(state, tuning, angle, speed, dt))
                ++ticks;
        }
        return ticks;
    }
    WheelPointerTuning tuning;
    WheelPointerState state;
    float dt = 1.f / 60;
};

TEST_F(WheelPointerPhysics, RestsBetweenPinsOnAStillWheel) {
    float angle = 4;  // the middle of a pin gap
    EXPECT_EQ(Run(0, 120, angle), 0);
    EXPECT_EQ(state.pointerAngle, 0.f);
}

TEST_F(WheelPointerPhysics, FastSpinFlingsThePointerAgainstTheTurnAndTicksAtMostOncePerPin) {
    float angle = 0;
    int ticks = Run(360, 60, angle);  // one turn, 6 degrees a frame
    EXPECT_LT(state.pointerAngle, -tuning.maxAngleAfterFrame);
    EXPECT_GE(state.pointerAngle, -tuning.pointerMaxAngle);
    // While flung high the pointer clears the pins and stays silent.
    EXPECT_GT(ticks, 0);
    EXPECT_LE(ticks, 360 / 8);

    WheelPointerState other;
    state = other;
    angle = 0;
    Run(-360, 30, angle);
    EXPECT_GT(state.pointerAngle, tuning.maxAngleAfterFrame);
}

TEST_F(WheelPointerPhysics, SlowWheelPushesThePointerOverEachPin) {
    // 0.5 degree a frame: slow enough for the pins to lift the pointer one by one.
    float angle = 4;
    float highest = 0;
    int ticks = 0;
    for (int i = 0; i < 160; ++i) {  // 80 degrees, ten pins
        angle += 0.5f;
        if (StepWheelPointer(state, tuning, angle, 30, dt))
            ++ticks;
        highest = std::max(highest, std::fabs(state.pointerAngle));
        EXPECT_LE(std::fabs(state.pointerAngle), tuning.pointerMaxAngle);
    }
    EXPECT_GT(highest, tuning.minimalPointerAngle);
    EXPECT_LE(highest, tuning.maxPointerAngleOnCircle + 1e-3f);
    EXPECT_GE(ticks, 8);
    EXPECT_LE(ticks, 11);
}

TEST(WheelFieldChoice, PointerOffsetAndGaps) {
    // Four 90-degree fields centred at 45, 135, 225, 315 on screen.
    std::vector<float> rotations{45, 135, 225, 315};
    std::vector<float> angles{90, 90, 90, 90};
    // The top (0/360) lies on the seam between the last and the first field: neither
    // strictly contains it until the pointer's offset moves the test point.
    EXPECT_EQ(ChooseFieldIndex(rotations, angles, 1), 3);
    EXPECT_EQ(ChooseFieldIndex(rotations, angles, -1), 0);

    WheelPointerTuning t;
    EXPECT_NEAR(PointerSelectionOffset(65, t), 5.318f, 1e-3f);
    EXPECT_NEAR(PointerSelectionOffset(-22, t), -1.8f, 1e-4f);

    // Rotations outside one turn are normalised first.
    std::vector<float> turned{45 + 720, 135 - 360, 225, 315};
    EXPECT_EQ(ChooseFieldIndex(turned, angles, -1), 0);

    // Fields covering only half the circle, the top in the gap: the first field.
    std::vector<float> half{100, 140, 180, 220};
    std::vector<float> narrow{40, 40, 40, 40};
    EXPECT_EQ(ChooseFieldIndex(half, narrow, 0), 0);
    EXPECT_EQ(ChooseFieldIndex({}, {}, 0), -1);
}

TEST(WheelFieldChoice, LayoutCentresEachFieldOnItsSector) {
    std::vector<float> angles{16, 10, 21};
    std::vector<float> rotations(3);
    LayOutFieldRotations(angles, rotations);
    EXPECT_EQ(rotations, (std::vector<float>{8, 21, 36.5f}));
}

}  // namespace
}  // namespace velmora
