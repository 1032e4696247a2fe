/*
 * Runs synth-sounds into folders under the build directory and examines the WAV files it leaves
 * there: header, length, loudness, loop point and dependence on the seed. Synthesise empties
 * nothing itself, so callers hand it a path from FreshDir, and it has to run before ReadWav looks
 * into that folder. ReadWav returns either samples or a stated problem, and the tests check the
 * problem before they use the samples. The later tests compare the result with the shipped sounds
 * and look up the sound names found in the game's sources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/Resources.h"
#include "support/ToolRun.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line-end translation away from the bytes. A file that cannot be opened gives
// an empty string, which ReadWav reports as shorter than a header.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Little-endian: the bytes 44 AC 00 00 (hex) give 0x44 + 0xAC * 256 = 44100. Each char goes
// through uint8_t first, since a signed char of 0x88 would otherwise spread its sign over the
// upper bits. The top byte is widened to 32 unsigned bits before the shift, so it does not run
// into the sign bit of an int. The caller ensures that at + 3 lies inside the string.
std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) |
                                      static_cast<std::uint8_t>(b[at + 1]) << 8);
}

struct Wav {
    std::string problem;  // empty when the file is the WAV the game expects
    std::vector<std::int16_t> samples;
    // One sample is one moment in time because ReadWav accepts only mono at 44100 Hz; 88200
    // samples are 2 seconds.
    double Seconds() const { return samples.size() / 44100.0; }
};

Wav Bad(std::string why) {
    Wav w;
    w.problem = std::move(why);
    return w;
}

// Reads the canonical 44-byte-header PCM WAV the synthesiser writes.
Wav ReadWav(const fs::path& p) {
    Wav w;
    std::string b = ReadAll(p);
    // Comes first because the checks below read fixed offsets up to byte 43.
    if (b.size() < 44)
        return Bad("shorter than a header");
    // compare gives 0 for equal text, so any part that differs makes this true. With fixed
    // offsets, a file with a further chunk before the data is refused too.
    if (b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") || b.compare(36, 4, "data"))
        return Bad("not a RIFF/WAVE file with fmt and data chunks");
    // The RIFF size leaves out its own first 8 bytes: a file of 1044 bytes has to say 1036.
    if (U32(b, 4) != b.size() - 8)
        return Bad("RIFF size does not match the file");
    if (U32(b, 16) != 16 || U16(b, 20) != 1)
        return Bad("not plain PCM");
    if (U16(b, 22) != 1 || U32(b, 24) != 44100 || U16(b, 34) != 16)
        return Bad("not 16-bit mono at 44.1 kHz");
    // One 16-bit mono frame is 2 bytes, and 44100 of them make 88200 bytes a second.
    if (U32(b, 28) != 88200 || U16(b, 32) != 2)
        return Bad("byte rate or frame size inconsistent");
    // The even length also protects the loop below, which reads two bytes at a time and would run
    // past the end on an odd one.
    if (U32(b, 40) != b.size() - 44 || (b.size() - 44) % 2)
        return Bad("data size does not match the file");
    for (std::size_t i = 44; i < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(U16(b, i)));
    return w;
}

// Removes what an earlier run left but does not create the folder. The tool makes it, and the test
// of bad arguments relies on its absence.
fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::path(VELMORA_BINARY_DIR) / "synth_sounds_test" / name;
    fs::remove_all(dir);
    return dir;
}

std::map<std::string, std::string> Synthesise(const fs::path& dir,
                                              std::vector<std::string> extra = {}) {
    std::vector<std::string> argv = {"synth-sounds", dir.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    test::ToolResult r = test::RunTool(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, std::string> files;
    // Takes every file and not just the WAVs, so that a leftover temporary file is noticed by the
    // callers.
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = ReadAll(e.path());
    return files;
}

// "Sounds/..." names in the game's sources, leaving out comments.
std::set<std::string> SoundNamesInCode() {
    const fs::path root = fs::path(VELMORA_TESTS_DIR).parent_path();
    // Matches only a complete quoted literal and captures the part after the slash; a name put
    // together at run time is not found.
    const std::regex name("\"Sounds/([A-Za-z0-9_]+)\"");
    std::set<std::string> names;
    for (const char* area : {"game", "engine", "app"}) {
        for (const auto& e : fs::recursive_directory_iterator(root / area)) {
            const auto ext = e.path().extension();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            std::istringstream in(ReadAll(e.path()));
            for (std::string line; std::getline(in, line);) {
                if (auto c = line.find("//"); c != std::string::npos)
                    line.erase(c);
                for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m)
                    names.insert((*m)[1]);
            }
        }
    }
    return names;
}

TEST(SynthSounds, WritesPlayableWavFilesOfSensibleLength) {
    auto files = Synthesise(FreshDir("check"));
    ASSERT_FALSE(files.empty());
    for (const auto& [file, bytes] : files) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(file.ends_with(".wav")) << "left behind by the tool";
        Wav w = ReadWav(fs::path(VELMORA_BINARY_DIR) / "synth_sounds_test" / "check" / file);
        ASSERT_EQ(w.problem, "");
        ASSERT_FALSE(w.samples.empty());
        int peak = 0;
        // Widened to int before abs, as the positive counterpart of -32768 does not fit 16 bits.
        // Such a sample counts as 32768 and fails the clipping check.
        for (std::int16_t s : w.samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        // Loud enough to hear, with headroom, never clipped.
        EXPECT_GT(peak, 32767 / 3);
        EXPECT_LT(peak, 32767);
        // The size limits follow from 88200 bytes a second: 16 seconds are 1,411,200 bytes plus
        // the header. For the map music, 3,000,000 bytes end at about 34 seconds, which is the
        // real upper bound on its length.
        if (file == "game_music.wav") {
            EXPECT_GE(w.Seconds(), 8.0);
            EXPECT_LE(w.Seconds(), 16.0);
            EXPECT_LT(bytes.size(), 1'500'000u);
        } else if (file == "map_music.wav") {
            // Long enough under the map that the loop is not heard going round.
            EXPECT_GE(w.Seconds(), 30.0);
            EXPECT_LT(bytes.size(), 3'000'000u);
        } else {
            EXPECT_LE(w.Seconds(), 2.0) << "an effect should be short";
            EXPECT_LT(bytes.size(), 200'000u);
        }
    }
}

TEST(SynthSounds, TheMusicLoopsWithoutASeam) {
    Synthesise(FreshDir("loop"));
    for (const char* loop : {"game_music.wav", "map_music.wav"}) {
        SCOPED_TRACE(loop);
        Wav w = ReadWav(fs::path(VELMORA_BINARY_DIR) / "synth_sounds_test" / "loop" / loop);
        ASSERT_EQ(w.problem, "");
        ASSERT_GT(w.samples.size(), 100u);
        // Across the wrap the wave moves no more than it does between almost any two
        // neighbours inside, so the loop point does not click.
        std::vector<int> steps;
        for (std::size_t i = 1; i < w.samples.size(); ++i)
            steps.push_back(std::abs(w.samples[i] - w.samples[i - 1]));
        std::sort(steps.begin(), steps.end());
        // The 99th percentile of the steps: of 1000 sorted steps this is index 990, so at most
        // nine are larger. The maximum would be too lenient, as one sharp attack in the music
        // could hide a click at the wrap.
        const int usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), usual);
    }
}

TEST(SynthSounds, SameSeedSameBytesAndTheSeedMatters) {
    // Two folders for the same seed, so the second run cannot pass by leaving the files of the
    // first in place.
    auto a = Synthesise(FreshDir("seed7a"), {"--seed", "7"});
    auto b = Synthesise(FreshDir("seed7b"), {"--seed", "7"});
    auto c = Synthesise(FreshDir("seed8"), {"--seed", "8"});
    EXPECT_EQ(a, b);
    ASSERT_EQ(a.size(), c.size());
    // Noise drives the tick, the claps and the hats, so another seed changes them.
    EXPECT_NE(a["wheel_tick.wav"], c["wheel_tick.wav"]);
    EXPECT_NE(a["game_music.wav"], c["game_music.wav"]);
}

TEST(SynthSounds, ShippedSoundsAreWhatTheToolMakes) {
    // resources/Sounds/ holds the default seed's output; regenerate it with
    // `velmora-tool synth-sounds resources/Sounds` after changing a sound. One step
    // of rounding is allowed, in case another compiler or libm rounds a sample the
    // other way.
    auto made = Synthesise(FreshDir("default"));
    const fs::path shipped = Resources::Root() / "Sounds";
    // Goes through what the tool makes, so a shipped file that the tool does not produce is not
    // compared.
    for (const auto& [file, bytes] : made) {
        SCOPED_TRACE(file);
        Wav ours = ReadWav(fs::path(VELMORA_BINARY_DIR) / "synth_sounds_test" / "default" / file);
        Wav theirs = ReadWav(shipped / file);
        ASSERT_EQ(theirs.problem, "") << "missing or broken in " << shipped;
        // Equal lengths are required before the loop, which uses one index for both.
        ASSERT_EQ(ours.samples.size(), theirs.samples.size());
        int worst = 0;
        for (std::size_t i = 0; i < ours.samples.size(); ++i)
            worst = std::max(worst, std::abs(ours.samples[i] - theirs.samples[i]));
        EXPECT_LE(worst, 1);
    }
}

TEST(SynthSounds, EverySoundTheCodeNamesIsShipped) {
    // The minimum count below guards the scan itself: if it found no names, the loop would pass
    // with nothing checked.
    std::set<std::string> names = SoundNamesInCode();
    // The wheel, the board and the turn engine all name theirs.
    EXPECT_GE(names.size(), 5u);
    for (const std::string& name : names)
        EXPECT_TRUE(Resources::FindFile("Sounds/" + name, {".ogg", ".wav"}).has_value())
            << "the code plays Sounds/" << name << " but resources/Sounds has no such file";
}

TEST(SynthSounds, RefusesBadArguments) {
    // All rows share this path, which must not exist after any of them. Should one run create it,
    // the rows after it fail as well.
    const std::string kNever = FreshDir("never").string();
    struct Case {
        std::vector<std::string> argv;
        const char* says;
    } cases[] = {
        {{"synth-sounds"}, "usage"},
        {{"synth-sounds", kNever, "b"}, "unexpected argument 'b'"},
        {{"synth-sounds", kNever, "--seed", "x7"}, "bad seed 'x7'"},
        {{"synth-sounds", kNever, "--seed", "-1"}, "bad seed '-1'"},
        {{"synth-sounds", kNever, "--loud"}, "unexpected argument '--loud'"},
    };
    for (const Case& c : cases) {
        test::ToolResult r = test::RunTool(c.argv);
        EXPECT_EQ(r.exitCode, 2) << c.argv.back();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(kNever)) << "wrote before checking its arguments";
    }
}

}  // namespace
}  // namespace velmora
