// The runtime that wrote the earlier build's files is the outside reference for our
// stream: Debian's Mono has the same binary formatter. A small C# program with a
// PlayerData of our members is compiled here, writes files for us to read, and reads
// the files we write.
//
// CTest runs every test of this suite as its own process, several at once, so each
// process compiles and writes into a folder of its own; a shared folder was wiped by
// one process while another was still reading from it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/io/Files.h"
#include "game/content/CryptedFileSaver.h"
#include "game/player_state/PlayerData.h"
#include "support/TestApp.h"

namespace velmora {
namespace {
namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string text;
};

Output Shell(const std::string& command) {
    Output out;
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.text.append(buffer, n);
    out.status = ::pclose(p);
    return out;
}

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string Dump(const PlayerData& data) {
    std::string out;
    for (const auto& m : PlayerDataMembers())
        out += std::string(m.name) + "=" + FormatMember(data, m) + "\n";
    return out;
}

class MonoReference : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        temp_ = new test::TempDir();
        dir_ = temp_->path();
        exe_ = dir_ / "RecordReference.exe";
        fs::path source =
            fs::path(VELMORA_TESTS_DIR) / "game" / "player_state" / "mono" / "RecordReference.cs";
        if (Shell("command -v mcs && command -v mono").status != 0) {
            setupError_ =
                "mcs and mono are needed (Debian mono-mcs, mono-runtime; scripts/deps.sh)";
            return;
        }
        auto built = Shell("mcs -nologo " + Quoted(source) + " -out:" + Quoted(exe_));
        if (built.status != 0) {
            setupError_ = "mcs failed: " + built.text;
            return;
        }
        auto written = Shell("mono " + Quoted(exe_) + " write " + Quoted(dir_));
        if (written.status != 0)
            setupError_ = "reference writer failed: " + written.text;
    }
    static void TearDownTestSuite() {
        delete temp_;
        temp_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(setupError_.empty()) << setupError_;
        SetRecordLibraryName(std::string(kDefaultRecordLibrary));
    }
    void TearDown() override { SetRecordLibraryName(std::string(kDefaultRecordLibrary)); }

    static std::string ReadBack(const fs::path& file) {
        auto out = Shell("mono " + Quoted(exe_) + " read " + Quoted(file));
        EXPECT_EQ(out.status, 0) << out.text;
        return out.text;
    }
    // The library the runtime named in its own files.
    static std::string ReferenceLibrary() {
        auto bytes = Files::ReadAll(dir_ / "fresh.dat");
        auto graph = nrbf::Read(bytes.value_or(""));
        return graph.graph ? graph.graph->Root()->cls->library : std::string();
    }

    static inline test::TempDir* temp_ = nullptr;
    static inline fs::path dir_;
    static inline fs::path exe_;
    static inline std::string setupError_;
};

TEST_F(MonoReference, ReadsWhatTheRuntimeWrote) {
    for (const char* name : {"fresh.dat", "custom.dat"}) {
        auto record = CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_ / name);
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(Dump(*record), ReadBack(dir_ / name)) << name;
    }
    auto fresh = CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_ / "fresh.dat");
    EXPECT_FALSE(fresh->language.has_value());  // a null string
    EXPECT_EQ(fresh->gems, 30);
    auto custom = CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_ / "custom.dat");
    EXPECT_EQ(custom->facebookId, "1234567890");  // came as a member reference
    EXPECT_EQ(custom->playerGender, GENDER::FEMALE);
    EXPECT_EQ(custom->playerName, "Zażółć \"gęślą\"\n");
}

TEST_F(MonoReference, WritesTheRuntimesOwnBytes) {
    SetRecordLibraryName(ReferenceLibrary());
    for (const char* name : {"fresh.dat", "custom.dat"}) {
        auto bytes = Files::ReadAll(dir_ / name);
        ASSERT_TRUE(bytes);
        auto record = CryptedFileSaver::FromBytes<PlayerData>(*bytes);
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(nrbf::Write(record->ToNrbf()), *bytes) << name;
    }
}

TEST_F(MonoReference, RuntimeReadsWhatWeWrite) {
    SetRecordLibraryName(ReferenceLibrary());
    PlayerData fresh = PlayerData::Create({2024, 2, 29, 8, 0, 0});
    PlayerData busy = fresh;
    busy.music = false;
    busy.money = 987654;
    busy.gems = -1;
    busy.playerName = "Ωmega ✓";
    busy.userId = "42";
    busy.facebookId = "42";  // equal text: shared in the stream
    busy.playerGender = GENDER::FEMALE;
    busy.storyModeMapNormalizedPosition = 0.1f;
    busy.language = "";
    busy.saveDate = "";  // shares the empty string with nothing else
    busy.currentWorld = 3;
    for (const auto& [name, record] :
         {std::pair{"ours-fresh.dat", fresh}, std::pair{"ours-busy.dat", busy}}) {
        ASSERT_TRUE(CryptedFileSaver::SaveFileWithBinaryFormater(dir_ / name, record));
        EXPECT_EQ(ReadBack(dir_ / name), Dump(record)) << name;
    }
}

TEST_F(MonoReference, SecondObjectWithClassIdRecordReadsRight) {
    // A Pair holding two records: the second record, and the second gender value,
    // come as class-id records pointing at the first layout.
    EXPECT_FALSE(CryptedFileSaver::LoadFileWithBinaryFormater<PlayerData>(dir_ / "pair.dat"));
    auto bytes = Files::ReadAll(dir_ / "pair.dat");
    ASSERT_TRUE(bytes);
    auto result = nrbf::Read(*bytes);
    ASSERT_TRUE(result.graph) << result.error;
    const nrbf::Object* pair = result.graph->Root();
    ASSERT_EQ(pair->cls->name, "Pair");
    auto as = [&](const char* member) {
        nrbf::Graph g = *result.graph;
        g.root = std::get<nrbf::ObjectRef>(*pair->Find(member)).id;
        return PlayerData::FromNrbf(g);
    };
    auto first = as("first");
    auto second = as("second");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(Dump(*first), ReadBack(dir_ / "custom.dat"));
    EXPECT_EQ(second->money, 5);
    EXPECT_EQ(second->playerName, "second");
    EXPECT_EQ(second->playerGender, GENDER::MALE);
    EXPECT_EQ(second->gems, 30);
    // And our writer gives the runtime's bytes for it: the second record and the second
    // gender as class-id records, the shared strings as member references.
    EXPECT_EQ(nrbf::Write(*result.graph), *bytes);
}

}  // namespace
}  // namespace velmora
