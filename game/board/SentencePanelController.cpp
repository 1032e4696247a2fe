/*
 * Lays a sentence out as letter tiles on a fixed grid of slots, uncovers letters as moves and
 * hints call for them, and takes the characters typed while the player solves. SetSentence must
 * come first: it clears the old tiles, creates new ones in slotsWithChar and counts what is
 * hidden. Uncovering changes the tile state at once, while a routine plays the reveals one by one
 * afterwards, so game logic can rely on isGuessed before the letter is visible. In solving,
 * highlightedSlot is the tile that takes the next character, and it moves to the first tile that
 * is neither guessed nor occupied.
 */
#include "game/board/SentencePanelController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LettersArrays.h"

namespace velmora {
namespace {

constexpr float kSlotWidth = 50;
constexpr float kSlotHeight = 62;
constexpr float kSlotPitch = 52;
constexpr float kRowPitch = 66;
constexpr float kHintHeight = 56;

bool Contains(const std::vector<std::string>& list, std::string_view s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Keeps the order of first appearance; the linear search is enough for alphabet-sized lists.
void AddDistinct(std::vector<std::string>& list, const std::string& s) {
    if (!Contains(list, s))
        list.push_back(s);
}

}  // namespace

SentencePanelController* SentencePanelController::Build(Node& parent) {
    Node* board = parent.AddChild(std::string(kTemplateName));
    // The height is the hint strip plus one pitch per row. Below the 56 high hint, row 1 is
    // centred at -56 - 33 = -89 and row 2 at -155.
    const float height = kHintHeight + rowsNumber * kRowPitch;
    board->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {lettersInLongRow * kSlotPitch, height});

    Node* hint = board->AddChild("HintText");
    hint->rect().anchorMin = {0, 1};
    hint->rect().anchorMax = {1, 1};
    hint->rect().pivot = {0.5f, 1};
    hint->rect().sizeDelta = {0, kHintHeight};
    auto* hintLabel = hint->AddComponent<Text>();
    hintLabel->bestFit = true;
    hintLabel->fontSize = 30;
    hintLabel->bold = true;
    hintLabel->alignment = TextAnchor::MiddleCenter;
    hintLabel->raycastTarget = false;

    for (int r = 1; r <= rowsNumber; ++r) {
        const int length = BoardGeometry::RowLength(r);
        Node* row = board->AddChild("Row_" + std::to_string(r));
        row->rect().SetPlaced({0.5f, 1}, {0, -kHintHeight - (r - 0.5f) * kRowPitch},
                              {length * kSlotPitch, kSlotHeight});
        // Slot centres are measured from the row's left edge: 26, 78, 130 and so on. Slots are 50
        // wide on a pitch of 52, which leaves a gap of 2.
        for (int i = 1; i <= length; ++i) {
            Node* slot = row->AddChild("Slot_" + std::to_string(i));
            slot->rect().SetPlaced({0, 0.5f}, {(i - 0.5f) * kSlotPitch, 0},
                                   {kSlotWidth, kSlotHeight});
            auto* empty = slot->AddComponent<Image>();
            empty->picture = "Board/slot";
            empty->raycastTarget = false;
        }
    }
    return board->AddComponent<SentencePanelController>();
}

void SentencePanelController::RegisterTemplates() {
    SentenceLetter::RegisterTemplate();
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName),
                            [](Node& parent) { return Build(parent)->node(); });
}

// The tile template is registered here too, so a board that was not set up through
// RegisterTemplates can still create its tiles.
void SentencePanelController::Awake() {
    SentenceLetter::RegisterTemplate();
    DefineConnections();
}

void SentencePanelController::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    // The list gets its full size first, so a slot number is a valid index even where the layout
    // has no such node; the entry is then an empty reference.
    slotsList.assign(BoardGeometry::slotsCount, WeakRef<Node>{});
    int missing = 0;
    for (int r = 1; r <= rowsNumber; ++r) {
        Node* row = node()->Find("Row_" + std::to_string(r));
        const int length = BoardGeometry::RowLength(r);
        const int count =
            row ? static_cast<int>(std::min<std::size_t>(row->ChildCount(), length)) : 0;
        // Counts both kinds of gap. In a row meant to hold 12 with 10 children, one of them
        // misnamed, the loop finds 1 missing and the line after it adds 2. Children beyond the
        // row's length are ignored, and an absent row counts in full.
        for (int i = 1; i <= count; ++i) {
            Node* slot = row->Find("Slot_" + std::to_string(i));
            slotsList[static_cast<size_t>(BoardGeometry::RowFirstSlot(r) + i - 1)] = slot;
            if (!slot)
                ++missing;
        }
        missing += length - count;
    }
    if (missing > 0)
        Log::Error("Sentence board: the layout lacks " + std::to_string(missing) +
                   " of its 48 slots; sentences using them are refused");
    if (Node* hint = node()->Find("HintText"))
        hintTextView_ = hint->GetComponent<Text>();
}

void SentencePanelController::OnEnable() {
    // Reveal sequences are routines and die when the board is switched off; letters
    // they had not reached yet would stay hidden for good. Show them now.
    for (SentenceLetter* tile : slotsWithChar) {
        // isUncovering is tested as well because UncoverSentence reveals tiles without marking
        // them guessed. A tile whose own fade is still active is left to finish.
        if ((tile->isGuessed || isUncovering) && !tile->IsLetterShown() &&
            !tile->IsRevealAnimating())
            tile->ShowLetterAtOnce();
    }
}

void SentencePanelController::Start() {
    // Between the message panel and the top of the screen, a little above the middle.
    Node* self = node();
    // Without both reference nodes the board keeps the place its layout gave it.
    Node* top = topPivot.Get();
    Node* message = messagePanel.Get();
    if (!self || !top || !message)
        return;
    auto pivotOf = [](Node* n) { return n->LocalToWorld().Apply({0, 0}); };
    const float m = pivotOf(message).y;
    const float t = pivotOf(top).y;
    const Vec2 now = pivotOf(self);
    // With the message pivot at y = 100 and the top pivot at 500, the board goes to 100 + 400 *
    // 0.55 = 320. Its x does not change.
    const Vec2 wanted{now.x, m + (t - m) * 0.55f};
    // anchoredPosition is in the parent's space, so both world points are converted and only their
    // difference is added. That keeps the move right under a scaled parent.
    if (Node* parent = self->parent()) {
        Affine toParent = parent->LocalToWorld().Inverse();
        self->rect().anchoredPosition += toParent.Apply(wanted) - toParent.Apply(now);
    } else {
        self->rect().anchoredPosition += wanted - now;
    }
}

void SentencePanelController::OnDestroy() {
    slotsWithChar.clear();
    highlightedSlot = nullptr;
}

// Marks the alphabet as set so that SetSentence does not load the default one over it, then sorts
// the hidden letters anew for tiles already on the board.
void SentencePanelController::SetAlphabet(std::vector<std::string> vowels,
                                          std::vector<std::string> consonants) {
    vowels_ = std::move(vowels);
    consonants_ = std::move(consonants);
    alphabetSet_ = true;
    AnalyseHiddenLetters();
}

void SentencePanelController::LoadAlphabetIfNeeded() {
    if (alphabetSet_)
        return;
    vowels_ = LettersArrays::GetVowelsArray();
    consonants_ = LettersArrays::GetConsonantsArray();
    alphabetSet_ = true;
}

// The routines stop first, since a pending reveal could still reach tiles that live until the end
// of the frame. The hidden-letter lists are not refreshed here; the caller must run
// AnalyseHiddenLetters.
void SentencePanelController::ClearTiles() {
    StopAllRoutines();
    for (SentenceLetter* tile : slotsWithChar) {
        // Hidden at once; the node itself goes at the end of the frame.
        tile->node()->SetActive(false);
        Destroy(tile->node());
    }
    slotsWithChar.clear();
    highlightedSlot = nullptr;
    usedCharacters.clear();
    numberOfUncoveredLetters = 0;
}

// The old sentence goes before the new one is checked, so a refused sentence leaves an empty board
// with the new hint, zero hidden letters and a false result.
bool SentencePanelController::SetSentence(std::string_view sentence, std::string_view hint) {
    DefineConnections();
    LoadAlphabetIfNeeded();
    ClearTiles();
    isUncovering = false;
    hintText = std::string(hint);
    if (hintTextView_)
        hintTextView_->text = hintText;

    SentenceLayout layout = LayOutSentence(sentence);
    if (layout.fits()) {
        // All slots are checked before a tile is created, so a sentence is never left half on the
        // board.
        for (const LaidOutTile& t : layout.tiles) {
            if (!slotsList[static_cast<size_t>(t.slot)]) {
                layout.error = "slot " + std::to_string(t.slot) + " is missing from the board";
                break;
            }
        }
    }
    if (!layout.fits()) {
        Log::Error("Sentence board: cannot lay out \"" + std::string(sentence) +
                   "\": " + layout.error);
        AnalyseHiddenLetters();
        return false;
    }

    slotsWithChar.reserve(layout.tiles.size());
    // Tiles are stored in layout order. Finding the first free tile and the last typed one both
    // depend on it.
    for (LaidOutTile& t : layout.tiles) {
        Node* slot = slotsList[static_cast<size_t>(t.slot)].Get();
        Node* tileNode = Templates::Create(SentenceLetter::kTemplateName, *slot);
        SentenceLetter* tile = tileNode ? tileNode->GetComponent<SentenceLetter>() : nullptr;
        if (!tile) {
            // A replacement template without the tile behaviour: keep the board usable.
            if (tileNode)
                Destroy(tileNode);
            // This bare tile has no text or frame children, so it shows nothing, but it still
            // keeps its letter and flags and the counts stay right.
            tileNode = slot->AddChild(std::string(SentenceLetter::kTemplateName));
            tile = tileNode->AddComponent<SentenceLetter>();
        }
        tile->Setup(std::move(t.character));
        slotsWithChar.push_back(tile);
    }
    AnalyseHiddenLetters();
    return true;
}

// The amount counts tiles while the lists hold distinct letters. Hidden A, A and B, with A a vowel
// and B a consonant, give an amount of 3 and one entry in each list. A character in neither
// alphabet adds only to the amount.
void SentencePanelController::AnalyseHiddenLetters() {
    notGuessedVowels.clear();
    notGuessedConsonants.clear();
    notGuessedCharactersAmount = 0;
    for (const SentenceLetter* tile : slotsWithChar) {
        if (tile->isGuessed)
            continue;
        ++notGuessedCharactersAmount;
        if (Contains(vowels_, tile->character))
            AddDistinct(notGuessedVowels, tile->character);
        if (Contains(consonants_, tile->character))
            AddDistinct(notGuessedConsonants, tile->character);
    }
}

// A tile holding a typed character still counts, because typing does not set isGuessed.
int SentencePanelController::GetUncoverLettersAmount(std::string_view letter) const {
    return static_cast<int>(std::count_if(
        slotsWithChar.begin(), slotsWithChar.end(),
        [&](const SentenceLetter* t) { return !t->isGuessed && t->character == letter; }));
}

// With A on three hidden tiles, one of them already typed as A, two tiles are taken and the
// counter rises by 2. If no tile matches, nothing is revealed, but the letter is still recorded as
// used.
void SentencePanelController::UncoverLetter(const std::string& letterToUncover, bool usingHint) {
    std::vector<SentenceLetter*> taken;
    for (SentenceLetter* tile : slotsWithChar) {
        // Tiles already showing the letter stay as they are: uncovering twice must not
        // count them twice. A tile the player typed correctly keeps its typed letter.
        if (tile->isGuessed || tile->character != letterToUncover)
            continue;
        if (tile->isOccupied && tile->solvingCharacter == letterToUncover)
            continue;
        // Clearing the typed state now makes the solving check rely on isGuessed. The tile's text
        // changes only when its reveal comes up and calls ResetSolvingCharacter.
        tile->isOccupied = false;
        tile->solvingCharacter.clear();
        tile->isGuessed = true;
        tile->usingHint = usingHint;
        ++numberOfUncoveredLetters;
        taken.push_back(tile);
    }
    usedCharacters.push_back(letterToUncover);
    AnalyseHiddenLetters();

    // A typed character never goes into an uncovered tile. This comes before the
    // reveal starts: a hint reveals its first tile at once, and that may be this one.
    if (highlightedSlot && highlightedSlot->isGuessed) {
        highlightedSlot->StopHighlight();
        highlightedSlot = nullptr;
        FindFirstFreeSlotToSolveSentence();
    }
    StartReveal(taken, usingHint ? 0.0 : kLetterRevealDelay, kLetterRevealGap, true);
}

// Marks the board instead of the tiles: isGuessed and the counters stay as they were, and
// CheckIfSolvingIsCorrect answers true from here until the next SetSentence. Tiles already showing
// take part in the reveal too, and it plays without sound.
void SentencePanelController::UncoverSentence() {
    isUncovering = true;
    StartReveal(slotsWithChar, 0.0, kSentenceRevealGap, false);
}

std::string SentencePanelController::UseHintOnSentencePanel() {
    // An untyped tile has an empty solvingCharacter and so qualifies, as does a wrongly typed one.
    // Tiles are collected rather than distinct letters, so a letter on three such tiles is entered
    // three times.
    std::vector<const SentenceLetter*> candidates;
    for (const SentenceLetter* tile : slotsWithChar)
        if (!tile->isGuessed && tile->solvingCharacter != tile->character)
            candidates.push_back(tile);
    const SentenceLetter* const* chosen = RandomElement(candidates, Random::General());
    if (!chosen)
        return {};
    // The hint uncovers this letter on all its tiles, not just the chosen one, apart from those
    // the player typed correctly.
    std::string letter = (*chosen)->character;
    UncoverLetter(letter, true);
    return letter;
}

void SentencePanelController::StartReveal(const std::vector<SentenceLetter*>& tiles,
                                          double startDelay, double gap, bool withSound) {
    if (tiles.empty())
        return;
    // The routine runs over many frames and tiles may be destroyed meanwhile, so it holds weak
    // references and skips the ones that are gone.
    std::vector<WeakRef<SentenceLetter>> refs(tiles.begin(), tiles.end());
    StartRoutine(RevealSequence(std::move(refs), startDelay, gap, withSound));
}

// The list is taken by value because a coroutine keeps its parameters across suspensions; a
// reference to the caller's vector would dangle after the first wait.
Routine SentencePanelController::RevealSequence(std::vector<WeakRef<SentenceLetter>> tiles,
                                                double startDelay, double gap, bool withSound) {
    if (startDelay > 0)
        co_await WaitSeconds{startDelay};
    // One by one in random order, so a move's letters do not light up left to right.
    while (!tiles.empty()) {
        const auto i = static_cast<std::size_t>(Random::General().Below(tiles.size()));
        WeakRef<SentenceLetter> tile = tiles[i];
        tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(i));
        if (SentenceLetter* t = tile.Get()) {
            // Drops the typing position if it is this tile, so that the next typed character
            // cannot land on a letter being revealed.
            if (t == highlightedSlot)
                highlightedSlot = nullptr;
            // Puts the tile's own letter back before the fade, or a typed character would stay
            // visible under the coloured copy.
            t->ResetSolvingCharacter();
            t->PlayUncoverAnimation(withSound);
        }
        co_await WaitSeconds{gap};
    }
}

// Leaves highlightedSlot as it is when no tile is free, so the methods here set it to null before
// calling.
void SentencePanelController::FindFirstFreeSlotToSolveSentence() {
    for (SentenceLetter* tile : slotsWithChar) {
        if (!tile->isGuessed && !tile->isOccupied) {
            tile->StartHighlight();
            highlightedSlot = tile;
            return;
        }
    }
}

// The character is dropped when no tile is highlighted; the call then only looks for one.
// Otherwise the filled tile is now occupied, so the search passes it: with tile 2 guessed, typing
// into tile 1 moves the highlight to tile 3.
void SentencePanelController::SetSolvingCharacter(const std::string& solvingCharacter) {
    if (highlightedSlot) {
        highlightedSlot->SetSolvingCharacter(solvingCharacter);
        highlightedSlot->StopHighlight();
    }
    highlightedSlot = nullptr;
    FindFirstFreeSlotToSolveSentence();
}

// Typing fills the first free tile each time, so the last occupied tile in order is the one typed
// most recently. Guessed tiles are passed over.
void SentencePanelController::DeleteLastSolvingCharacter() {
    SentenceLetter* last = nullptr;
    for (SentenceLetter* tile : slotsWithChar)
        if (tile->isOccupied && !tile->isGuessed)
            last = tile;
    // Stops the pulse on the tile that was waiting for input, since the highlight is about to move
    // back to the emptied one.
    for (SentenceLetter* tile : slotsWithChar)
        if (tile != last && (tile->isGuessed || !tile->isOccupied))
            tile->StopHighlight();
    highlightedSlot = nullptr;
    if (last) {
        last->ResetSolvingCharacter();
        last->StartHighlight();
    }
    // Records the new typing position. If that is the tile just emptied, its second StartHighlight
    // does nothing, so the pulse is not restarted. With nothing typed, this highlights the first
    // free tile again.
    FindFirstFreeSlotToSolveSentence();
}

// Unlike deleting a single character, this leaves no tile highlighted; typing goes on only after a
// new search for a free one.
void SentencePanelController::DeleteAllSolvingCharacters() {
    for (SentenceLetter* tile : slotsWithChar) {
        if (tile->isGuessed)
            continue;
        tile->ResetSolvingCharacter();
        tile->StopHighlight();
    }
    highlightedSlot = nullptr;
}

bool SentencePanelController::CheckIfSolvingIsCorrect() const {
    if (isUncovering)
        return true;
    for (const SentenceLetter* tile : slotsWithChar) {
        // An occupied tile must hold the right character and an unoccupied one must be guessed.
        // For AT with A guessed, T typed passes, D typed fails and an empty second tile fails. A
        // board without tiles passes.
        if (tile->isOccupied ? tile->solvingCharacter != tile->character : !tile->isGuessed)
            return false;
    }
    return true;
}

bool SentencePanelController::IsAnySolvingSlotEmpty() const {
    return std::any_of(slotsWithChar.begin(), slotsWithChar.end(),
                       [](const SentenceLetter* t) { return !t->isGuessed && !t->isOccupied; });
}

// The list holds the letters given to UncoverLetter, hints and misses included; characters typed
// while solving are not added.
bool SentencePanelController::IsCharacterInUsedCharacters(std::string_view character) const {
    return Contains(usedCharacters, character);
}

}  // namespace velmora
