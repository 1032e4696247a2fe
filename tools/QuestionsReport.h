#pragma once

#include <iosfwd>

namespace velmora::tool {

// What check-content --report prints after the problems: for every language its
// puzzles per world with the shortest and longest, how often each key of its vowel
// and consonant keyboards is wanted, keys no puzzle ever wants, and puzzles that are
// word for word an English one (place names aside). It reads the resources folder
// that is set; findings here are for the writers and do not fail the check.
void WriteQuestionsReport(std::ostream& out);

}  // namespace velmora::tool
