/*
 * Cuts a sentence at the separators, picks a starting row from the number of lines and centres
 * each line in its row. The result holds either the tiles of all lines or an error text with no
 * tiles. An empty sentence counts as one empty line, so it fits and yields no tiles.
 */
#include "game/common/SentenceLayout.h"

#include "game/localization/TextCase.h"

namespace velmora {

SentenceLayout LayOutSentence(std::string_view sentence) {
    std::vector<std::string_view> lines;
    // A separator at the very end still adds an empty last line, which takes up a row.
    for (size_t start = 0;;) {
        size_t end = sentence.find(BoardGeometry::lineSeparator, start);
        lines.push_back(sentence.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }

    SentenceLayout layout;
    const int n = static_cast<int>(lines.size());
    if (n > BoardGeometry::rowsNumber) {
        layout.error = "the sentence has " + std::to_string(n) + " lines, the board has " +
                       std::to_string(BoardGeometry::rowsNumber) + " rows";
        return layout;
    }

    // One or two lines sit in the middle of the board, three or four start at the top.
    const int firstRow = n <= 2 ? 2 : 1;
    std::vector<LaidOutTile> tiles;
    for (int i = 0; i < n; ++i) {
        const int row = firstRow + i;
        const int rowLength = BoardGeometry::RowLength(row);
        std::vector<std::string> characters = SplitLetters(lines[static_cast<size_t>(i)]);
        const int length = static_cast<int>(characters.size());
        if (length > rowLength) {
            layout.error = "line " + std::to_string(i + 1) + " has " + std::to_string(length) +
                           " characters, its row holds " + std::to_string(rowLength);
            return layout;
        }
        // Centred; an odd remainder leaves the extra empty slot on the right.
        const int first = BoardGeometry::RowFirstSlot(row) + (rowLength - length) / 2;
        // Eight characters in row 2 leave (13 - 8) / 2 = 2 slots free on the left; the row begins
        // at slot 11, so they take slots 13 to 20. A space uses up its slot without a tile.
        for (int k = 0; k < length; ++k) {
            std::string& c = characters[static_cast<size_t>(k)];
            if (c != " ")
                tiles.push_back({first + k, std::move(c)});
        }
    }
    layout.tiles = std::move(tiles);
    return layout;
}

}  // namespace velmora
