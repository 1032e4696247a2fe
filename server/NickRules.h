#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::server {

enum class NickVerdict { Ok, Malformed, Offensive };

// What a nick may be: 3 to 16 characters of letters (of one script), digits, spaces,
// '_', '-' and '.', with at least one letter, no space at either end and never two in
// a row; letters of one script only; and none of the words of the bad-words lists.
// Nicks are compared without regard to case and by what they look like, so "Ala",
// "ALA" and "Аla" (a Cyrillic "А") cannot all exist.
class NickRules {
  public:
    static constexpr int kMinLength = 3;
    static constexpr int kMaxLength = 16;

    explicit NickRules(const std::vector<std::string>& badWords = {});
    // Every "*.txt" in `dir` (one list per language; one word a line, '#' comments).
    static NickRules LoadFrom(const std::filesystem::path& dir);

    NickVerdict Check(std::string_view nick) const;
    size_t WordCount() const { return words_.size(); }

    // The nick as stored (NFC) and its key for uniqueness: case-folded, then its
    // confusable skeleton (ICU's spoof checker).
    static std::string Normalize(std::string_view nick);
    static std::string Key(std::string_view nick);
    // Changes whenever Key does, so stored keys are made again (AccountStore::Rekey).
    static constexpr int kKeyVersion = 2;

  private:
    std::vector<std::string> words_;  // case-folded, letters only
};

}  // namespace velmora::server
