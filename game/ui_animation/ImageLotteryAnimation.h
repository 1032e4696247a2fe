#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"

namespace velmora {

class Image;
class RandomGenerator;

// A reel of pictures that scrolls like a slot machine and, when told to stop, brakes
// onto a given picture at its centre. Five panels "Image_0".."Image_4" are recycled
// from the front of the motion to its back as they pass.
class ImageLotteryAnimation : public Behaviour {
  public:
    static constexpr int kPanels = 5;

    Vec2 direction{0, -1};
    float spaceBetween = 20;
    float speed = 100;
    float slowingMultiplier = 1;
    std::vector<WeakRef<Node>> panels;  // the first is at the front of the motion
    std::vector<std::string> sprites;
    int index = 0;
    Vec2 size{100, 100};
    bool isPlaying = false;
    bool isStoping = false;

    // Builds the five panels under `node` (once).
    void CreatePanels();
    void Setup(std::vector<std::string> images);
    // One picture standing still at the centre; the other panels hidden.
    void Set(const std::string& image);
    void Play() { isPlaying = true; }
    void Stop(std::string target);
    void Reset();
    static float easeOutBack(float t);

    // The picture shown at the centre once stopped (tests).
    std::string CentrePicture() const;

  protected:
    void Awake() override;
    void Update() override;

  private:
    void FillImages();
    void AnimatePanels(float v, float dt);
    std::string NextSprite();
    Image* ImageOf(Node* panel) const;
    Vec2 Step() const;  // one panel's offset along the reel

    // The stopping sequence, one step a frame.
    float stopWait_ = 0;
    float maxDistance_ = 0;
    bool braking_ = false;
    std::string target_;
    WeakRef<Node> targetPanel_;
};

// Fills its reel with every avatar picture (female then male, shuffled) and forwards
// the player spot's commands to it.
class AvatarsLottery : public Behaviour {
  public:
    ImageLotteryAnimation* lotteryAnimation = nullptr;

    void Set(const std::string& image);
    void Play();
    void Finish(const std::string& image);
    void Reset();

  protected:
    void Awake() override;
    void Start() override;
};

}  // namespace velmora
