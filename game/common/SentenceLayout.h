#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The board's four rows: short ones at the top and bottom, long ones in the middle,
// 48 slots numbered 0..47 in reading order.
struct BoardGeometry {
    static constexpr int rowsNumber = 4;
    static constexpr int lettersInShortRow = 11;
    static constexpr int lettersInLongRow = 13;
    static constexpr int slotsCount = 2 * lettersInShortRow + 2 * lettersInLongRow;
    static constexpr char lineSeparator = '#';

    // Rows are numbered 1..4; 0 for a row that does not exist.
    static constexpr int RowLength(int row) {
        return (row == 1 || row == 4)   ? lettersInShortRow
               : (row == 2 || row == 3) ? lettersInLongRow
                                        : 0;
    }
    static constexpr int RowFirstSlot(int row) {
        int first = 0;
        for (int r = 1; r < row && r <= rowsNumber; ++r)
            first += RowLength(r);
        return first;
    }
};

// One tile of a laid-out sentence: where it sits and the character it hides.
struct LaidOutTile {
    int slot = 0;
    std::string character;
    bool operator==(const LaidOutTile&) const = default;
};

// Where the characters of a sentence go. A sentence that does not fit the board
// (more than four lines, or a line longer than its row) has no tiles and a reason.
struct SentenceLayout {
    std::vector<LaidOutTile> tiles;  // one per non-space character, in reading order
    std::string error;
    bool fits() const { return error.empty(); }
};

// Lines are separated by "#"; every other character except the space becomes a
// tile. Characters are whole letters (combining accents composed onto their base),
// and bytes that are not valid UTF-8 are dropped rather than shown as tiles.
SentenceLayout LayOutSentence(std::string_view sentence);

}  // namespace velmora
