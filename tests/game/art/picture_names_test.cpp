// Every picture the game asks for by name is shipped. A missing one is only a
// warning in the log and an empty rectangle on screen, so nothing else notices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/io/Resources.h"
#include "game/game_room/FramesData.h"
#include "game/player_state/AvatarsManager.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

bool Shipped(const std::string& picture) {
    return Resources::FindFile(picture, {".svg", ".png"}).has_value();
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Folders of resources/ that hold pictures: a literal "Folder/name" in the code
// that starts with one of them names a picture.
std::set<std::string> PictureFolders() {
    std::set<std::string> folders;
    for (const auto& e : fs::recursive_directory_iterator(Resources::Root())) {
        const auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".svg" || ext == ".png"))
            folders.insert(fs::relative(e.path(), Resources::Root()).begin()->string());
    }
    return folders;
}

struct Use {
    std::string picture;
    std::string where;
};

std::vector<Use> PictureNamesInCode() {
    const std::set<std::string> folders = PictureFolders();
    const fs::path root = fs::path(VELMORA_TESTS_DIR).parent_path();
    const std::regex literal("\"(([A-Za-z]+)/[A-Za-z0-9_/]*[A-Za-z0-9_])\"");
    std::vector<Use> uses;
    for (const char* area : {"game", "app"}) {
        for (const auto& e : fs::recursive_directory_iterator(root / area)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::istringstream in(ReadAll(e.path()));
            int lineNo = 0;
            for (std::string line; std::getline(in, line);) {
                ++lineNo;
                if (auto c = line.find("//"); c != std::string::npos)
                    line.erase(c);
                // Includes, and template names, which look like picture names.
                if (line.find("#include") != std::string::npos ||
                    line.find("kTemplate") != std::string::npos)
                    continue;
                for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end;
                     ++m) {
                    // A literal glued to others with + is only part of a name.
                    const auto at = static_cast<std::size_t>(m->position());
                    const auto before = at ? line.find_last_not_of(' ', at - 1) : std::string::npos;
                    const auto after = line.find_first_not_of(' ', at + m->length());
                    const bool glued = (before != std::string::npos && line[before] == '+') ||
                                       (after != std::string::npos && line[after] == '+');
                    if (!glued && folders.count((*m)[2]))
                        uses.push_back({(*m)[1], fs::relative(e.path(), root).string() + ":" +
                                                     std::to_string(lineNo)});
                }
            }
        }
    }
    return uses;
}

TEST(PictureNames, EveryAvatarOfTheCatalogueIsShipped) {
    AvatarsManager avatars;
    ASSERT_EQ(avatars.maleAvatars.size(), 12u);
    ASSERT_EQ(avatars.femaleAvatars.size(), 12u);
    std::set<std::string> distinct;
    for (const auto* list : {&avatars.maleAvatars, &avatars.femaleAvatars})
        for (const PlayerAvatar& a : *list) {
            EXPECT_TRUE(Shipped(a.sprite)) << a.sprite;
            distinct.insert(a.sprite);
        }
    EXPECT_EQ(distinct.size(), 24u) << "two avatars share a picture";
    // The stand-in face of an empty catalogue.
    const std::string none = AvatarsManager({}, {}).GetAvatar(GENDER::MALE, 0).sprite;
    EXPECT_TRUE(Shipped(none)) << none;
}

TEST(PictureNames, EverySeatColourHasItsFrame) {
    FramesData frames = FramesData::Default();
    for (FrameColor c :
         {FrameColor::BLUE, FrameColor::YELLOW, FrameColor::GREEN, FrameColor::VIOLET}) {
        auto sprite = frames.Get(c);
        ASSERT_TRUE(sprite.has_value()) << static_cast<int>(c);
        EXPECT_TRUE(Shipped(*sprite)) << *sprite;
    }
}

TEST(PictureNames, EveryPictureTheCodeNamesIsShipped) {
    std::vector<Use> uses = PictureNamesInCode();
    // The board, the wheel and the panels all name theirs.
    EXPECT_GT(uses.size(), 10u);
    for (const Use& u : uses)
        EXPECT_TRUE(Shipped(u.picture))
            << u.where << " names " << u.picture << " but resources/ has no such picture";
}

}  // namespace
}  // namespace velmora
