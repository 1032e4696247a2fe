// velmora-tool synth-sounds OUTDIR [--seed N]
//
// Makes every sound of the game from scratch: a few oscillators and filtered noise
// shaped by envelopes, mixed in double precision and written as 16-bit mono WAV at
// 44.1 kHz. The same seed always gives the same bytes, so resources/Sounds/ can be
// regenerated and compared at any time.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/Numbers.h"
#include "tools/Command.h"

namespace velmora::tool {
namespace {

constexpr const char* kUsageText = "synth-sounds OUTDIR [--seed N]";
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr std::uint64_t kDefaultSeed = 1;

// splitmix64: tiny, and fully defined here, unlike the standard distributions.
class Noise {
  public:
    explicit Noise(std::uint64_t seed) : state_(seed) {}
    double Next() {  // uniform in [-1, 1)
        // The state moves on by a fixed step and the rest only scrambles a copy of it, so the
        // sequence depends on the seed alone. Unsigned overflow wraps, which is intended here.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The shift keeps the top 53 bits, as many as a double holds exactly. Dividing by 2^52
        // gives 0 up to just under 2, and taking 1 away centres it: z = 0 gives -1.
        return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;
    }

  private:
    std::uint64_t state_;
};

// Sine, Soft and Triangle are read from the running phase. Noise ignores the pitch, glide and
// vibrato, and is the only one to use the two cut corners.
enum class Wave { Sine, Soft, Triangle, Noise };

// The recipes below fill this with designated initialisers, which must follow the order of
// declaration, so moving a member breaks them. What a recipe leaves out takes the default given
// here.
struct Note {
    double at = 0;        // start, seconds
    double length = 0.1;  // seconds until the note is cut (with a short fade)
    double freq = 440;
    double freqEnd = 0;  // glide target (exponential); 0 keeps the pitch
    Wave wave = Wave::Sine;
    double gain = 0.5;
    // Seconds of straight rise from silence; 0 starts the note at full level.
    double attack = 0.003;
    // After this many seconds past the attack the level is down to about 37%, and after five times
    // as many to under 1%.
    double decay = 0;    // time constant of the exponential fall; 0 holds
    double vibrato = 0;  // depth as a fraction of the pitch, at 5.5 Hz
    double lowCut = 0;   // noise only: one-pole high-pass corner, Hz
    double highCut = 0;  // noise only: one-pole low-pass corner, Hz
};

// Note 69 is 440 Hz and twelve steps double the pitch, so 81 gives 880 Hz and 57 gives 220 Hz.
double Midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// Turns a corner frequency into the share of the gap a one-pole filter closes at each sample. At
// 800 Hz it is about 0.108; higher corners come nearer to 1 and follow the input faster.
double OnePole(double cutoff) {
    return 1.0 - std::exp(-2.0 * kPi * cutoff / kRate);
}

// A mono mix. A one-shot grows to hold its last note; a loop keeps its length and
// wraps what rings past its end round to its start, so it has no seam.
class Mix {
  public:
    // Starts empty as a one-shot; Add lengthens it as notes arrive.
    Mix() = default;
    // The length must round to at least one sample, because Add takes positions modulo it.
    explicit Mix(double loopSeconds)
        : samples_(static_cast<std::size_t>(std::lround(loopSeconds * kRate)), 0.0), loop_(true) {}

    // Adds one note to what is already in the mix. Only a Noise note draws from the generator, one
    // value a sample, so changing its length or its place among the calls changes every later
    // noise note of the same sound.
    void Play(const Note& n, Noise& noise) {
        const long start = std::lround(n.at * kRate);
        const long count = std::lround(n.length * kRate);
        // A raised-cosine fade at the cut, long enough that no note ends in a click.
        const double fade = std::max(1.0, std::min(0.05 * kRate, 0.3 * count));
        double phase = 0, low = 0, high = 0;
        // A corner of 0 switches its filter off: with 1.0 the low-pass copies its input, and with
        // 0.0 the value taken away further down stays 0.
        const double aLow = n.highCut > 0 ? OnePole(n.highCut) : 1.0;
        const double aHigh = n.lowCut > 0 ? OnePole(n.lowCut) : 0.0;
        for (long i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            // The glide moves by equal ratios in equal times, so halfway from 1100 to 700 Hz the
            // pitch is about 877 Hz, not 900. It divides by the starting pitch, which therefore
            // must not be 0.
            double f = n.freq;
            if (n.freqEnd > 0)
                f = n.freq * std::pow(n.freqEnd / n.freq, t / n.length);
            if (n.vibrato > 0)
                f *= 1.0 + n.vibrato * std::sin(2 * kPi * 5.5 * t);
            // The phase is summed step by step instead of computed from t, so a gliding or
            // wavering pitch bends the wave without a jump.
            phase += 2 * kPi * f / kRate;
            // One subtraction is enough as long as the pitch stays below the sample rate, since a
            // step is then less than a full turn.
            if (phase > 2 * kPi)
                phase -= 2 * kPi;
            double v = 0;
            switch (n.wave) {
                case Wave::Sine:
                    v = std::sin(phase);
                    break;
                // Dividing by tanh(3) brings the peaks back to exactly 1, level with the sine.
                case Wave::Soft:  // a square with its edges rounded off: bright, not harsh
                    v = std::tanh(3.0 * std::sin(phase)) / std::tanh(3.0);
                    break;
                case Wave::Triangle:
                    // The arcsine of a sine rises and falls in straight lines between -pi/2 and
                    // pi/2; the factor scales that to -1 and 1.
                    v = 2.0 / kPi * std::asin(std::sin(phase));
                    break;
                case Wave::Noise: {
                    // The first filter smooths the raw noise, the second follows that result more
                    // slowly, and their difference is what lies between the two corners. Both
                    // values carry over from sample to sample.
                    low += aLow * (noise.Next() - low);
                    high += aHigh * (low - high);
                    v = low - high;
                    break;
                }
            }
            // The fall is measured from the end of the attack, where it starts at 1, so it joins
            // the rise without a step. With no decay the level stays at 1 until the fade.
            double env = t < n.attack ? t / n.attack : 1.0;
            if (n.decay > 0 && t >= n.attack)
                env = std::exp(-(t - n.attack) / n.decay);
            // The fade takes 30% of the note but at most 0.05 s, which is 2205 samples: a note of
            // 0.03 s has 1323 samples and fades over the last 397 or so. The factor runs from 1
            // through 0.5 at the middle to almost 0 at the last sample.
            if (count - i < fade)
                env *= 0.5 - 0.5 * std::cos(kPi * (count - i) / fade);
            Add(start + i, v * env * n.gain);
        }
    }

    // A struck bell: a few partials, the higher ones dying sooner.
    void Bell(double at, double freq, double gain, double decay, Noise& noise) {
        // The columns multiply the pitch, the gain and the decay. A bell with decay 0.07 is cut
        // after 0.35 s, when its lowest partial is below 1%, while its highest falls with a
        // constant of 0.0175 s.
        static constexpr double kPartials[][3] = {
            {1.0, 1.0, 1.0}, {2.0, 0.35, 0.5}, {3.01, 0.12, 0.33}, {4.2, 0.06, 0.25}};
        for (const auto& p : kPartials)
            Play({.at = at,
                  .length = decay * 5,
                  .freq = freq * p[0],
                  .gain = gain * p[1],
                  .attack = 0.002,
                  .decay = decay * p[2]},
                 noise);
    }

    // Scales the mix to `peak` (of full scale) and rounds it to 16 bits.
    std::vector<std::int16_t> Render(double peak) const {
        // The loudest sample in either direction sets the scale, so the gains in a recipe only
        // balance its notes against each other. A silent mix gets a factor of 0 instead of a
        // division by zero.
        double top = 0;
        for (double v : samples_)
            top = std::max(top, std::abs(v));
        const double k = top > 0 ? peak / top : 0;
        // A one-shot's tail below -60 dB is dropped: it cannot be heard, only stored.
        std::size_t length = samples_.size();
        // A loop is never trimmed, since its length is its rhythm. A one-shot keeps at least one
        // sample.
        if (!loop_)
            while (length > 1 && std::abs(samples_[length - 1]) < top * 0.001)
                --length;
        std::vector<std::int16_t> out(length);
        // With a top of 1.4 and a peak of 0.7 the factor is 0.5, and the loudest sample becomes
        // 22937. The clamp works on the long value, before the narrowing to 16 bits could wrap it.
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<std::int16_t>(
                std::clamp(std::lround(samples_[i] * k * 32767.0), -32767L, 32767L));
        return out;
    }

  private:
    // In a loop of 661500 samples, position 661600 lands on 100; adding n before the second
    // remainder brings negative positions into range as well. A one-shot is filled with zeros up
    // to the new position.
    void Add(long i, double v) {
        const long n = static_cast<long>(samples_.size());
        if (loop_)
            i = ((i % n) + n) % n;
        else if (i >= n)
            samples_.resize(static_cast<std::size_t>(i) + 1, 0.0);
        // Only a one-shot can still have a negative position here, and that sample is dropped.
        if (i >= 0)
            samples_[static_cast<std::size_t>(i)] += v;
    }

    // Unscaled sums, which may go beyond 1 while notes pile up; Render brings them into range
    // without changing them.
    std::vector<double> samples_;
    bool loop_ = false;
};

// ------------------------------------------------------------------ effects

std::vector<std::int16_t> PointerTick(Noise& rng) {
    // Three layers start together: a band of noise for the click, and two sines an octave apart
    // that give it a pitch. The lower one dies slowest and so forms the tail.
    Mix m;
    m.Play({.length = 0.03,
            .wave = Wave::Noise,
            .gain = 0.6,
            .attack = 0.0005,
            .decay = 0.004,
            .lowCut = 2000,
            .highCut = 9000},
           rng);
    m.Play({.length = 0.03, .freq = 2400, .gain = 0.5, .attack = 0.0005, .decay = 0.006}, rng);
    m.Play({.length = 0.03, .freq = 1200, .gain = 0.3, .attack = 0.0005, .decay = 0.01}, rng);
    return m.Render(0.7);
}

std::vector<std::int16_t> KeyPress(Noise& rng) {
    Mix m;
    m.Play({.length = 0.05,
            .freq = 1100,
            .freqEnd = 700,
            .gain = 0.7,
            .attack = 0.001,
            .decay = 0.015},
           rng);
    m.Play({.length = 0.02,
            .wave = Wave::Noise,
            .gain = 0.2,
            .attack = 0.0005,
            .decay = 0.003,
            .lowCut = 3000},
           rng);
    return m.Render(0.6);
}

// No note here is noise, so the generator is passed on but never drawn from, and the sound comes
// out the same for every seed.
std::vector<std::int16_t> ButtonClick(Noise& rng) {
    Mix m;
    m.Play(
        {.length = 0.04, .freq = 1500, .freqEnd = 900, .gain = 0.7, .attack = 0.001, .decay = 0.01},
        rng);
    return m.Render(0.55);
}

std::vector<std::int16_t> LetterUncover(Noise& rng) {
    Mix m;
    // The flip of the tile, then its chime.
    m.Play({.length = 0.03,
            .wave = Wave::Noise,
            .gain = 0.25,
            .attack = 0.001,
            .decay = 0.01,
            .lowCut = 1500,
            .highCut = 6000},
           rng);
    // Starts while the 0.03 s of noise is still sounding, so the two are heard as one event.
    m.Bell(0.01, Midi(88), 0.6, 0.07, rng);
    return m.Render(0.7);
}

std::vector<std::int16_t> WrongLetter(Noise& rng) {
    Mix m;
    m.Play({.length = 0.17,
            .freq = 233,
            .wave = Wave::Soft,
            .gain = 0.5,
            .attack = 0.005,
            .decay = 0.2},
           rng);
    // Starts 0.01 s after the first note has ended. It is lower and sags a little further as it
    // fades.
    m.Play({.at = 0.18,
            .length = 0.24,
            .freq = 175,
            .freqEnd = 165,
            .wave = Wave::Soft,
            .gain = 0.5,
            .attack = 0.005,
            .decay = 0.15},
           rng);
    return m.Render(0.6);
}

// Two bells 0.09 s apart, the second five semitones higher and joined by a shimmer of high noise.
// The first is 0.4 s long, so it still rings under the second.
std::vector<std::int16_t> WheelCash(Noise& rng) {
    Mix m;
    m.Play({.length = 0.3, .freq = Midi(76), .wave = Wave::Triangle, .gain = 0.3, .decay = 0.08},
           rng);
    m.Bell(0.0, Midi(83), 0.5, 0.08, rng);
    m.Bell(0.09, Midi(88), 0.6, 0.1, rng);
    m.Play({.at = 0.09,
            .length = 0.5,
            .wave = Wave::Noise,
            .gain = 0.12,
            .attack = 0.01,
            .decay = 0.12,
            .lowCut = 6000},
           rng);
    return m.Render(0.75);
}

// The four bells climb a major chord up to its octave, 0.07 s apart. Each lasts 0.45 s, so they
// overlap into a chord, with high noise swelling behind them.
std::vector<std::int16_t> WheelHint(Noise& rng) {
    Mix m;
    const int notes[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i)
        m.Bell(0.07 * i, Midi(notes[i]), 0.45, 0.09, rng);
    m.Play({.at = 0.05,
            .length = 0.65,
            .wave = Wave::Noise,
            .gain = 0.08,
            .attack = 0.1,
            .decay = 0.15,
            .lowCut = 7000},
           rng);
    return m.Render(0.7);
}

std::vector<std::int16_t> WheelLose(Noise& rng) {
    Mix m;
    // Both falling notes are played once in each wave at the same pitch and time; the quieter Soft
    // copy adds an edge to the rounder triangle.
    for (Wave w : {Wave::Triangle, Wave::Soft}) {
        double g = w == Wave::Soft ? 0.18 : 0.45;
        m.Play({.length = 0.3,
                .freq = 392,
                .freqEnd = 370,
                .wave = w,
                .gain = g,
                .attack = 0.01,
                .decay = 0.3},
               rng);
        // Comes 0.02 s after the first note ends. The vibrato of 0.015 sways the pitch by about 5
        // Hz at the start of the slide.
        m.Play({.at = 0.32,
                .length = 0.48,
                .freq = 349,
                .freqEnd = 262,
                .wave = w,
                .gain = g,
                .attack = 0.01,
                .decay = 0.35,
                .vibrato = 0.015},
               rng);
    }
    return m.Render(0.7);
}

// All three layers start at once: a long slide from 330 down to 70 Hz, a short low thump, and
// noise with no lower corner, so its rumble below 800 Hz stays in.
std::vector<std::int16_t> WheelBankrupt(Noise& rng) {
    Mix m;
    m.Play({.length = 0.95,
            .freq = 330,
            .freqEnd = 70,
            .wave = Wave::Soft,
            .gain = 0.35,
            .attack = 0.01,
            .decay = 0.5},
           rng);
    m.Play({.length = 0.3, .freq = 120, .freqEnd = 40, .gain = 0.8, .attack = 0.002, .decay = 0.12},
           rng);
    m.Play({.length = 0.6,
            .wave = Wave::Noise,
            .gain = 0.35,
            .attack = 0.002,
            .decay = 0.2,
            .highCut = 800},
           rng);
    return m.Render(0.8);
}

// The second bell is five semitones above the first. The triangle enters with it an octave lower,
// to give it body.
std::vector<std::int16_t> PlayerTurn(Noise& rng) {
    Mix m;
    m.Bell(0.0, Midi(79), 0.5, 0.1, rng);
    m.Bell(0.12, Midi(84), 0.55, 0.12, rng);
    m.Play({.at = 0.12,
            .length = 0.4,
            .freq = Midi(72),
            .wave = Wave::Triangle,
            .gain = 0.15,
            .attack = 0.02,
            .decay = 0.15},
           rng);
    return m.Render(0.65);
}

// The rising slide is still sounding when the bells enter: at 0.12 s it has reached about 1020 Hz.
// The second bell is seven semitones above the first.
std::vector<std::int16_t> HintPress(Noise& rng) {
    Mix m;
    m.Play(
        {.length = 0.3, .freq = 700, .freqEnd = 1800, .gain = 0.35, .attack = 0.01, .decay = 0.15},
        rng);
    m.Bell(0.12, Midi(93), 0.3, 0.08, rng);
    m.Bell(0.2, Midi(100), 0.25, 0.08, rng);
    return m.Render(0.65);
}

std::vector<std::int16_t> NoHints(Noise& rng) {
    Mix m;
    m.Play({.length = 0.12,
            .freq = 330,
            .freqEnd = 300,
            .wave = Wave::Triangle,
            .gain = 0.6,
            .attack = 0.003,
            .decay = 0.08},
           rng);
    // Begins exactly where the first note has faded out, so the two neither overlap nor leave a
    // gap.
    m.Play({.at = 0.12,
            .length = 0.24,
            .freq = 247,
            .freqEnd = 220,
            .wave = Wave::Triangle,
            .gain = 0.6,
            .attack = 0.003,
            .decay = 0.1},
           rng);
    return m.Render(0.6);
}

// Three rising notes 0.12 s apart lead to a full chord at 0.4 s. The chord, the low drop and the
// noise share that start, so moving the chord means changing all of them.
std::vector<std::int16_t> Jingle(Noise& rng) {
    Mix m;
    const int run[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) {
        m.Bell(0.12 * i, Midi(run[i]), 0.4, 0.1, rng);
        m.Play({.at = 0.12 * i,
                .length = 0.12,
                .freq = Midi(run[i]),
                .wave = Wave::Soft,
                .gain = 0.1,
                .decay = 0.08},
               rng);
    }
    // Each chord note is a bell for the strike and a triangle that swells in under it. The bell is
    // cut after 1.25 s, the triangle after 1.2 s.
    for (int n : {72, 76, 79, 84}) {
        m.Bell(0.4, Midi(n), 0.3, 0.25, rng);
        m.Play({.at = 0.4,
                .length = 1.2,
                .freq = Midi(n),
                .wave = Wave::Triangle,
                .gain = 0.12,
                .attack = 0.02,
                .decay = 0.45,
                .vibrato = 0.004},
               rng);
    }
    m.Play({.at = 0.4, .length = 0.25, .freq = 150, .freqEnd = 45, .gain = 0.6, .decay = 0.09},
           rng);
    m.Play({.at = 0.4,
            .length = 1.1,
            .wave = Wave::Noise,
            .gain = 0.1,
            .attack = 0.02,
            .decay = 0.3,
            .lowCut = 6000},
           rng);
    return m.Render(0.75);
}

// ------------------------------------------------------------------ the tune

// Eight bars at 128 beats a minute (15 s), in C: C Am F G C Em F G, so the last
// bar leads back into the first; its last lead note rings over the loop point.
std::vector<std::int16_t> GameMusic(Noise& rng) {
    // A beat lasts 0.46875 s, so an eighth is 0.234375 s and a bar 1.875 s.
    constexpr double kBeat = 60.0 / 128.0;
    constexpr double kEighth = kBeat / 2;
    constexpr int kBars = 8;
    // The numbers are notes for Midi(), not frequencies.
    struct Chord {
        int bass;
        int tones[3];
    };
    const Chord chords[kBars] = {{48, {60, 64, 67}}, {45, {57, 60, 64}}, {41, {53, 57, 60}},
                                 {43, {55, 59, 62}}, {48, {60, 64, 67}}, {40, {55, 59, 64}},
                                 {41, {53, 57, 60}}, {43, {55, 59, 62}}};
    // Eighth notes of the lead, 0 for a rest.
    const int lead[kBars][8] = {{76, 0, 79, 0, 84, 0, 79, 76},  {81, 0, 79, 76, 72, 0, 76, 0},
                                {77, 0, 81, 0, 84, 0, 81, 77},  {79, 0, 83, 0, 86, 84, 83, 79},
                                {76, 79, 84, 0, 88, 0, 86, 84}, {83, 0, 79, 0, 76, 0, 79, 83},
                                {81, 0, 84, 0, 89, 0, 88, 86},  {86, 0, 83, 0, 79, 0, 0, 79}};
    // Eight bars of four beats make 15 s, exactly 661500 samples, so the bars fall evenly on the
    // loop.
    Mix m(kBars * 4 * kBeat);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = chords[bar];
        const double t0 = bar * 4 * kBeat;
        // A soft pad under the whole bar.
        for (int tone : c.tones)
            m.Play({.at = t0,
                    .length = 4 * kBeat,
                    .freq = Midi(tone),
                    .wave = Wave::Triangle,
                    .gain = 0.035,
                    .attack = 0.3,
                    .vibrato = 0.003},
                   rng);
        for (int e = 0; e < 8; ++e) {
            const double t = t0 + e * kEighth;
            // Bass: root, octave bounce, root, fifth.
            static constexpr int kBassSteps[8] = {0, -1, -1, 12, 0, -1, 7, -1};
            // Here a rest is negative, because 0 means the root itself. Over a bass of 48 the step
            // 12 plays 60 and the step 7 plays 55.
            if (kBassSteps[e] >= 0)
                m.Play({.at = t,
                        .length = 0.22,
                        .freq = Midi(c.bass + kBassSteps[e]),
                        .wave = Wave::Triangle,
                        .gain = 0.45,
                        .attack = 0.004,
                        .decay = 0.14},
                       rng);
            // Chord stabs on the off-beats.
            if (e % 2 == 1)
                for (int tone : c.tones)
                    m.Play({.at = t,
                            .length = 0.12,
                            .freq = Midi(tone),
                            .wave = Wave::Soft,
                            .gain = 0.06,
                            .attack = 0.003,
                            .decay = 0.05},
                           rng);
            // A lead note is longer than an eighth and rings over the next one. The last starts at
            // about 14.77 s and ends at 15.27 s, so its final 0.27 s is added to the start of the
            // loop.
            if (lead[bar][e] > 0) {
                m.Play({.at = t,
                        .length = 0.5,
                        .freq = Midi(lead[bar][e]),
                        .gain = 0.2,
                        .attack = 0.004,
                        .decay = 0.22},
                       rng);
                // A quieter, shorter copy an octave up that brightens the start of the note.
                m.Play({.at = t,
                        .length = 0.3,
                        .freq = 2 * Midi(lead[bar][e]),
                        .gain = 0.05,
                        .attack = 0.002,
                        .decay = 0.08},
                       rng);
            }
            // Drums: kick on 1 and 3, clap on 2 and 4, a hat on every eighth.
            if (e % 4 == 0)
                m.Play({.at = t,
                        .length = 0.2,
                        .freq = 150,
                        .freqEnd = 45,
                        .gain = 0.7,
                        .attack = 0.001,
                        .decay = 0.08},
                       rng);
            // The index counts eighths, so 2 and 6 are the second and fourth beats, and 0 and 4
            // the first and third.
            if (e % 4 == 2)
                m.Play({.at = t,
                        .length = 0.15,
                        .wave = Wave::Noise,
                        .gain = 0.45,
                        .attack = 0.001,
                        .decay = 0.045,
                        .lowCut = 900,
                        .highCut = 5000},
                       rng);
            // The hats between the beats are the louder ones, which gives the rhythm its lift.
            m.Play({.at = t,
                    .length = 0.05,
                    .wave = Wave::Noise,
                    .gain = e % 2 ? 0.16 : 0.1,
                    .attack = 0.001,
                    .decay = 0.012,
                    .lowCut = 7000},
                   rng);
        }
    }
    return m.Render(0.7);
}

// ------------------------------------------------------------------ the map's tune

// Eight slow bars at 60 beats a minute (32 s): a warm pad, a bass note a bar and a
// soft bell arpeggio over Cmaj7 Am7 Fmaj7 G Em7 Am7 Dm7 G, the last bar leading back
// into the first so the loop has no end. Calm enough to sit under the map.
std::vector<std::int16_t> MapMusic(Noise& rng) {
    // At one second a beat the loop is 32 s, or 1411200 samples.
    constexpr double kBeat = 1.0;
    constexpr int kBars = 8;
    // Four tones to a chord, so the arpeggio's steps must stay between 0 and 3, apart from the
    // rest.
    struct Chord {
        int bass;
        int tones[4];
    };
    const Chord chords[kBars] = {{36, {60, 64, 67, 71}}, {33, {57, 60, 64, 67}},
                                 {29, {53, 57, 60, 64}}, {31, {55, 59, 62, 67}},
                                 {28, {55, 59, 62, 64}}, {33, {57, 60, 64, 67}},
                                 {26, {53, 57, 60, 62}}, {31, {55, 59, 62, 65}}};
    // The bell's steps over the chord tones, eighth notes; -1 rests.
    static constexpr int kArp[8] = {0, 2, 1, 3, 2, -1, 1, 3};
    Mix m(kBars * 4 * kBeat);
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& c = chords[bar];
        const double t0 = bar * 4 * kBeat;
        // Each pad rings 0.6 s into the next bar while that bar's pad is still rising over 0.9 s,
        // so the chords melt into each other. The last bar's tail wraps round to the first in the
        // same way.
        for (int tone : c.tones)
            m.Play({.at = t0,
                    .length = 4 * kBeat + 0.6,
                    .freq = Midi(tone),
                    .wave = Wave::Triangle,
                    .gain = 0.05,
                    .attack = 0.9,
                    .vibrato = 0.002},
                   rng);
        // Played an octave above the written bass: 36 sounds as 48.
        m.Play({.at = t0,
                .length = 3.8,
                .freq = Midi(c.bass + 12),
                .wave = Wave::Sine,
                .gain = 0.32,
                .attack = 0.03,
                .decay = 1.6},
               rng);
        // On the third beat the fifth above that bass note answers it: 36 + 19 is 55, seven
        // semitones over 48.
        m.Play({.at = t0 + 2 * kBeat,
                .length = 1.8,
                .freq = Midi(c.bass + 19),
                .wave = Wave::Sine,
                .gain = 0.14,
                .attack = 0.03,
                .decay = 0.9},
               rng);
        for (int e = 0; e < 8; ++e) {
            // The rest has to be skipped before the step is used as an index into the tones.
            if (kArp[e] < 0)
                continue;
            // In the first bar, e = 3 takes step 3, tone 71, and plays 83 at 1.5 s. Each bell
            // lasts 2.5 s, so several ring at once, which is why the gain is so low.
            m.Bell(t0 + e * kBeat / 2, Midi(c.tones[kArp[e]] + 12), 0.09, 0.5, rng);
        }
        // A breath of air at the start of every other bar.
        if (bar % 2 == 0)
            m.Play({.at = t0,
                    .length = 2.5,
                    .wave = Wave::Noise,
                    .gain = 0.02,
                    .attack = 0.8,
                    .decay = 0.9,
                    .lowCut = 3000,
                    .highCut = 9000},
                   rng);
    }
    return m.Render(0.6);
}

// ------------------------------------------------------------------ files

struct Sound {
    // The name also goes into the sound's seed, so renaming a sound that uses noise changes its
    // samples as well as its file.
    const char* name;  // the file name under Sounds/, without ".wav"
    std::vector<std::int16_t> (*make)(Noise&);
};

// Each sound draws its noise from its own generator, so changing one never changes
// the bytes of another.
const Sound kSounds[] = {
    {"wheel_tick", PointerTick},
    {"letter_uncover", LetterUncover},
    {"key_press", KeyPress},
    {"button_click", ButtonClick},
    {"wrong_letter", WrongLetter},
    {"wheel_cash", WheelCash},
    {"wheel_hint", WheelHint},
    {"wheel_lose", WheelLose},
    {"wheel_bankrupt", WheelBankrupt},
    {"player_turn", PlayerTurn},
    {"hint", HintPress},
    {"no_hints", NoHints},
    {"jingle", Jingle},
    {"game_music", GameMusic},
    {"map_music", MapMusic},
};

// Writes the low byte first, as WAV requires, whatever the byte order of the machine: 44100 is
// 0xAC44 and becomes 44 AC.
void Put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Low half first, so the four bytes also run from lowest to highest: 44100 becomes 44 AC 00 00.
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v & 0xffff));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A header of 44 bytes followed by two bytes a sample. The 15 s tune has 661500 samples, so its
// file is 1323044 bytes long.
std::string Wav(const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // This size leaves out the eight bytes of "RIFF" and the size itself, hence 36 and not 44.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);         // format chunk size
    Put16(out, 1);          // PCM
    Put16(out, 1);          // mono
    Put32(out, kRate);      // samples a second
    Put32(out, kRate * 2);  // bytes a second
    Put16(out, 2);          // bytes a frame
    Put16(out, 16);         // bits a sample
    out += "data";
    Put32(out, dataBytes);
    // The cast keeps the bit pattern of negative samples: -2 becomes 0xFFFE and is stored as FE
    // FF.
    for (std::int16_t s : samples)
        Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// The result depends only on the seed and the name, so reordering the table or adding a sound
// leaves the others as they were.
std::uint64_t SoundSeed(std::uint64_t seed, std::string_view name) {
    // FNV-1a of the name mixed with the seed.
    std::uint64_t h = 0xcbf29ce484222325ull ^ seed;
    // Read as unsigned char so that a byte above 127 is not sign-extended into the upper bits of
    // the hash.
    for (unsigned char c : name)
        h = (h ^ c) * 0x100000001b3ull;
    return h;
}

// Checks all arguments before it touches the disk, then makes, writes and lists one sound at a
// time. The first failure ends the run; files already finished stay in place.
int RunSynthSounds(CommandContext& ctx) {
    std::optional<std::string> dir;
    std::uint64_t seed = kDefaultSeed;
    for (std::size_t i = 0; i < ctx.args.size(); ++i) {
        const std::string& a = ctx.args[i];
        // A "--seed" with nothing after it fails this test and is reported as unexpected below. If
        // it is given twice, the last value counts.
        if (a == "--seed" && i + 1 < ctx.args.size()) {
            const std::string& v = ctx.args[++i];
            const auto parsed = ParseInt<std::uint64_t>(v);
            if (parsed)
                seed = *parsed;
            else {
                ctx.err << "velmora-tool synth-sounds: bad seed '" << v << "'\nusage: velmora-tool "
                        << kUsageText << "\n";
                return kUsage;
            }
        } else if (!dir && !a.starts_with("--")) {
            dir = a;
        } else {
            ctx.err << "velmora-tool synth-sounds: unexpected argument '" << a
                    << "'\nusage: velmora-tool " << kUsageText << "\n";
            return kUsage;
        }
    }
    if (!dir) {
        ctx.err << "usage: velmora-tool " << kUsageText << "\n";
        return kUsage;
    }
    // A folder that is already there is not an error, so a run can write over an earlier one.
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) {
        ctx.err << "velmora-tool synth-sounds: cannot make " << *dir << ": " << ec.message()
                << "\n";
        return kUsage;
    }
    for (const Sound& sound : kSounds) {
        Noise rng(SoundSeed(seed, sound.name));
        const std::string bytes = Wav(sound.make(rng));
        const std::filesystem::path path =
            std::filesystem::path(*dir) / (std::string(sound.name) + ".wav");
        // Written beside and renamed, so an interrupted run never leaves half a file.
        const std::filesystem::path part = path.string() + ".part";
        {
            // The inner block closes the stream before the rename, so the file is complete and no
            // longer open when it gets its final name.
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Flushing brings out errors that buffering would hide until the stream is closed. A
            // file that could not be opened ends up here too, since the stream stays failed.
            if (!out.flush()) {
                ctx.err << "velmora-tool synth-sounds: cannot write " << part.string() << "\n";
                return kUsage;
            }
        }
        // Replaces an existing file of that name, so a repeated run updates the sounds in place.
        std::filesystem::rename(part, path, ec);
        if (ec) {
            ctx.err << "velmora-tool synth-sounds: cannot write " << path.string() << ": "
                    << ec.message() << "\n";
            return kUsage;
        }
        ctx.out << path.string() << " " << bytes.size() << "\n";
    }
    return kOk;
}

// Registers the command during static initialisation, before main runs.
const bool registered = RegisterCommand("synth-sounds", kUsageText, RunSynthSounds);

}  // namespace
}  // namespace velmora::tool
