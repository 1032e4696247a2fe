#pragma once
// A headless board with English letters, stepped 0.01 s a frame (fixed step 0.02 s),
// and a recording audio device so reveal sounds can be counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/ui/Graphic.h"
#include "game/board/SentencePanelController.h"
#include "game/localization/LettersArrays.h"
#include "support/TestApp.h"

namespace velmora::test {

class BoardTest : public ::testing::Test {
  public:
    static constexpr double kFrame = 0.01;

    BoardTest() : app(kFrame, 7) {
        AudioMixer::Instance().SetDevice(&audio);
        board = SentencePanelController::Build(app.root());
        board->SetAlphabet(
            LettersArrays::GetLettersArray(LettersArrays::kVowels, "English (en)"),
            LettersArrays::GetLettersArray(LettersArrays::kConsonants, "English (en)"));
        app.StepFrame();  // the board's Start
    }
    ~BoardTest() override { AudioMixer::Instance().SetDevice(nullptr); }

    SentenceLetter& Tile(size_t i) { return *board->slotsWithChar.at(i); }
    size_t TileCount() const { return board->slotsWithChar.size(); }

    // Frames covering `seconds`; the board's waits land on whole frames of 0.01 s.
    void Advance(double seconds) { app.Advance(seconds); }

    static float LetterAlpha(const SentenceLetter& t) { return t.letterText->color.a; }
    static float DetailAlpha(const SentenceLetter& t) { return t.letterDetailText->color.a; }
    static float FrameAlpha(const SentenceLetter& t) { return t.detailImage->color.a; }
    static bool RevealStarted(const SentenceLetter& t) {
        return t.detailImage->picture == t.goldFrameSprite ||
               t.detailImage->picture == t.pinkFrameSprite;
    }

    // What the player sees settled: a shown letter at full opacity, no coloured copy.
    void ExpectShown(const SentenceLetter& t, const std::string& letter) {
        EXPECT_EQ(t.letterText->text, letter);
        EXPECT_FLOAT_EQ(LetterAlpha(t), 1.f);
        EXPECT_FLOAT_EQ(DetailAlpha(t), 0.f);
    }

    std::vector<std::string> Typed() {
        std::vector<std::string> out;
        for (SentenceLetter* t : board->slotsWithChar)
            out.push_back(t->isOccupied ? t->solvingCharacter : (t->isGuessed ? "+" : "."));
        return out;
    }

    // The tile where the next typed character goes, by the board's own rule.
    SentenceLetter* FirstFree() {
        for (SentenceLetter* t : board->slotsWithChar)
            if (!t->isGuessed && !t->isOccupied)
                return t;
        return nullptr;
    }

    RecordingAudioDevice audio;
    TestApp app;
    SentencePanelController* board = nullptr;
};

}  // namespace velmora::test
