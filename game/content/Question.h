#pragma once

#include <string>
#include <utility>

namespace velmora {

// One puzzle: the hidden sentence ("#" between board lines) and its category.
// Letter case stays as written in the file; the game room upper-cases both texts.
class Question {
  public:
    // Questions that do not come from a file (online rooms) carry id -1.
    static constexpr int kNoFileId = -1;

    Question() = default;
    Question(int questionId, std::string text, std::string hint)
        : questionId_(questionId), text_(std::move(text)), hint_(std::move(hint)) {}

    int QuestionId() const { return questionId_; }
    const std::string& Text() const { return text_; }
    const std::string& Hint() const { return hint_; }

    bool operator==(const Question&) const = default;

  private:
    int questionId_ = kNoFileId;
    std::string text_;
    std::string hint_;
};

}  // namespace velmora
