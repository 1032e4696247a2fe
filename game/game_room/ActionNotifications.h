/*
 * Describes one move of a level as a small record that a notification view can read. Each record
 * derives from IActionData, which tells its kind, and from the field groups that apply to that
 * kind, so a view can be written against a group such as ILetterAction and serve several kinds.
 * The values are set in the constructor and have no setters. The accessors return references into
 * the record, so a view must not keep them longer than the record lives.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "game/wheel/WheelPiece.h"

namespace velmora::ActionNotifications {

// The kind of a move record; the notification view is chosen by it.
enum class ActionType : std::int32_t {
    LetterSelected = 0,
    PlayerLetterSelected = 1,
    WheelPieceSeleted = 2,
    Pass = 3,
    Solve = 4,
};

// This base knows nothing of the field groups below. Code that holds just an IActionData reaches a
// group through dynamic_cast, or by casting to the concrete class that Type() stands for.
class IActionData {
  public:
    // Records may be deleted through a base pointer; without the virtual destructor their strings
    // would not be released properly.
    virtual ~IActionData() = default;
    virtual ActionType Type() const = 0;
};

// The groups of fields the notification views read.
class IAvatarAction {
  public:
    virtual ~IAvatarAction() = default;
    virtual const std::string& Avatar() const = 0;
};

class ILetterAction {
  public:
    virtual ~ILetterAction() = default;
    virtual const std::string& Letter() const = 0;
    virtual int Amount() const = 0;
};

class IWheelPieceAction {
  public:
    virtual ~IWheelPieceAction() = default;
    virtual const WheelPiece& Piece() const = 0;
};

// The local player's own vowel or consonant.
class LetterSelectedData final : public IActionData, public ILetterAction {
  public:
    // Taken by value and moved into place, so a temporary string is not copied.
    LetterSelectedData(std::string letter, int amount)
        : letter_(std::move(letter)), amount_(amount) {}
    ActionType Type() const override { return ActionType::LetterSelected; }
    const std::string& Letter() const override { return letter_; }
    int Amount() const override { return amount_; }

  private:
    std::string letter_;
    int amount_;
};

// Another player's vowel.
class PlayerLetterSelectedData final : public IActionData,
                                       public IAvatarAction,
                                       public ILetterAction {
  public:
    PlayerLetterSelectedData(std::string avatar, std::string letter, int amount)
        : avatar_(std::move(avatar)), letter_(std::move(letter)), amount_(amount) {}
    ActionType Type() const override { return ActionType::PlayerLetterSelected; }
    const std::string& Avatar() const override { return avatar_; }
    const std::string& Letter() const override { return letter_; }
    int Amount() const override { return amount_; }

  private:
    std::string avatar_;
    std::string letter_;
    int amount_;
};

// Another player's field and consonant, or a losing field alone: then the letter is
// empty and the amount is kLosingField.
class PlayerWheelPieceSelectedData final : public IActionData,
                                           public IAvatarAction,
                                           public IWheelPieceAction,
                                           public ILetterAction {
  public:
    // Negative, so it cannot collide with an amount of zero or more.
    static constexpr int kLosingField = -1;

    // The caller keeps letter and amount consistent, since IsLosingField() looks at the amount
    // alone and an empty letter by itself does not mark a losing field.
    PlayerWheelPieceSelectedData(std::string avatar, WheelPiece piece, std::string letter,
                                 int amount)
        : avatar_(std::move(avatar)),
          piece_(std::move(piece)),
          letter_(std::move(letter)),
          amount_(amount) {}
    ActionType Type() const override { return ActionType::WheelPieceSeleted; }
    const std::string& Avatar() const override { return avatar_; }
    const WheelPiece& Piece() const override { return piece_; }
    const std::string& Letter() const override { return letter_; }
    int Amount() const override { return amount_; }
    bool IsLosingField() const { return amount_ == kLosingField; }

  private:
    std::string avatar_;
    WheelPiece piece_;
    std::string letter_;
    int amount_;
};

// Carries the avatar alone, because the kind already says what happened.
class PassData final : public IActionData, public IAvatarAction {
  public:
    explicit PassData(std::string avatar) : avatar_(std::move(avatar)) {}
    ActionType Type() const override { return ActionType::Pass; }
    const std::string& Avatar() const override { return avatar_; }

  private:
    std::string avatar_;
};

// Right and wrong attempts share the kind Solve, so a view has to read Correct() to tell them
// apart.
class SolveData final : public IActionData, public IAvatarAction {
  public:
    SolveData(std::string avatar, bool correct) : avatar_(std::move(avatar)), correct_(correct) {}
    ActionType Type() const override { return ActionType::Solve; }
    const std::string& Avatar() const override { return avatar_; }
    bool Correct() const { return correct_; }

  private:
    std::string avatar_;
    bool correct_;
};

}  // namespace velmora::ActionNotifications
