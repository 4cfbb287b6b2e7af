// make_sounds: the game's own small synthesizer. Writes the background music loop and the
// short effect sounds as 16-bit mono WAV files at 22050 Hz into a folder; scripts/sounds runs
// it and stores the music as Ogg Vorbis under assets/Audio/.
//
//   make_sounds OUT_DIR
//
// Everything is computed from fixed numbers and one seeded generator, so a run gives the same
// files on every machine. The music is a calm loop of 64 seconds at 75 beats a minute: soft
// pads on a slow progression in D major, a low bass, and a sparse bell melody on the major
// pentatonic that never repeats within the loop, all through a small reverb; the loop's end
// flows into its start (release tails and reverb are folded round).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

double Midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/// A uniform number in [0, 1) from the generator's raw output, the same on every platform.
double Uniform(std::mt19937& rng) {
    return static_cast<double>(rng()) / 4294967296.0;
}

/// Adds `value` at sample `i`, wrapping round a loop of `buffer.size()` samples.
void AddWrapped(Buffer& buffer, long i, float value) {
    const long n = static_cast<long>(buffer.size());
    buffer[static_cast<size_t>(((i % n) + n) % n)] += value;
}

/// One voice: a sum of partials (frequency ratio, level) under an attack, a hold at full
/// level, and an exponential decay after it; `wrap` folds what passes the end onto the start.
struct Voice {
    double start = 0.0;  ///< seconds
    double freq = 440.0;
    double level = 0.2;
    double attack = 0.01;  ///< seconds to full level
    double hold = 0.0;     ///< seconds at full level after the attack
    double decay = 0.5;    ///< seconds for the level to fall to 1/e after the hold
    double length = 1.0;   ///< seconds in all (then silence)
    double vibrato = 0.0;  ///< depth in semitones, at 5 Hz
    double sweep = 0.0;    ///< semitones gained over the voice's length (a glide)
    std::vector<std::pair<double, double>> partials;  ///< none: a plain sine
};

void Render(Buffer& out, const Voice& voice, bool wrap) {
    Voice v = voice;
    if (v.partials.empty()) v.partials = {{1.0, 1.0}};
    const long first = std::lround(v.start * kRate);
    const long count = std::lround(v.length * kRate);
    std::vector<double> phase(v.partials.size(), 0.0);
    for (long k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / kRate;
        double env;
        if (t < v.attack)
            env = 0.5 - 0.5 * std::cos(kPi * t / v.attack);  // a soft start, no click
        else if (t < v.attack + v.hold)
            env = 1.0;
        else
            env = std::exp(-(t - v.attack - v.hold) / v.decay);
        // A short fade at the very end, so that a cut tail never clicks.
        const double toEnd = v.length - t;
        if (toEnd < 0.02) env *= toEnd / 0.02;
        const double bend =
            v.vibrato * std::sin(2.0 * kPi * 5.0 * t) + v.sweep * t / std::max(v.length, 1e-6);
        const double f = v.freq * std::pow(2.0, bend / 12.0);
        double s = 0.0;
        for (size_t p = 0; p < v.partials.size(); ++p) {
            phase[p] += 2.0 * kPi * f * v.partials[p].first / kRate;
            s += v.partials[p].second * std::sin(phase[p]);
        }
        const float value = static_cast<float>(v.level * env * s);
        const long i = first + k;
        if (wrap)
            AddWrapped(out, i, value);
        else if (i >= 0 && i < static_cast<long>(out.size()))
            out[static_cast<size_t>(i)] += value;
    }
}

/// A burst of filtered noise (a click, a crack) with an exponential decay.
void Noise(Buffer& out, std::mt19937& rng, double start, double length, double level, double decay,
           double lowpass) {
    const long first = std::lround(start * kRate);
    const double a = std::exp(-2.0 * kPi * lowpass / kRate);
    double lp = 0.0, hp = 0.0;
    for (long k = 0; k < std::lround(length * kRate); ++k) {
        const double t = static_cast<double>(k) / kRate;
        const double x = 2.0 * Uniform(rng) - 1.0;
        lp = (1.0 - a) * x + a * lp;  // take the top off
        const double band = lp - hp;  // and the bottom
        hp += 0.05 * band;
        const long i = first + k;
        if (i < static_cast<long>(out.size()))
            out[static_cast<size_t>(i)] += static_cast<float>(level * std::exp(-t / decay) * band);
    }
}

/// A small Schroeder reverb (four damped combs, two all-passes) mixed in at `wet`. With
/// `loop` the buffer is a loop: its end rings on into its start.
void Reverb(Buffer& buf, double wet, double feedback, bool loop) {
    const int combs[4] = {1301, 1423, 1559, 1667};
    const int passes[2] = {347, 113};
    const size_t n = buf.size();
    // A loop runs twice through the filters; the second round is the steady state.
    const size_t rounds = loop ? 2 : 1;
    Buffer in(n * rounds);
    for (size_t r = 0; r < rounds; ++r)
        std::copy(buf.begin(), buf.end(), in.begin() + static_cast<std::ptrdiff_t>(r * n));
    Buffer sum(in.size(), 0.0f);
    for (int d : combs) {
        std::vector<float> line(static_cast<size_t>(d), 0.0f);
        float damp = 0.0f;
        size_t at = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            const float y = line[at];
            damp = 0.6f * y + 0.4f * damp;
            line[at] = in[i] + static_cast<float>(feedback) * damp;
            sum[i] += y * 0.25f;
            at = (at + 1) % line.size();
        }
    }
    for (int d : passes) {
        std::vector<float> line(static_cast<size_t>(d), 0.0f);
        size_t at = 0;
        for (float& x : sum) {
            const float delayed = line[at];
            const float y = -0.5f * x + delayed;
            line[at] = x + 0.5f * y;
            x = y;
            at = (at + 1) % line.size();
        }
    }
    const size_t from = (rounds - 1) * n;
    for (size_t i = 0; i < n; ++i) buf[i] += static_cast<float>(wet) * sum[from + i];
}

/// Scales the buffer so that its loudest sample is `peak`.
void Normalize(Buffer& buf, float peak) {
    float top = 0.0f;
    for (float x : buf) top = std::max(top, std::fabs(x));
    if (top <= 0.0f) return;
    for (float& x : buf) x *= peak / top;
}

bool WriteWav(const std::filesystem::path& path, const Buffer& buf) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    auto u32 = [&out](uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8),
                           static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [&out](uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    const uint32_t bytes = static_cast<uint32_t>(buf.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    for (float x : buf) {
        const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        u16(static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return static_cast<bool>(out);
}

Buffer Seconds(double s) {
    return Buffer(static_cast<size_t>(std::lround(s * kRate)), 0.0f);
}

// --- the music -------------------------------------------------------------------------------

/// A chord of the loop: the pad's notes, the bass note and the melody's notes over it.
struct Chord {
    std::vector<int> pad;
    int bass;
    std::vector<int> tones;  ///< melody notes that sit well on it (D major pentatonic)
};

Buffer Music() {
    const double beat = 60.0 / 75.0;
    const double bar = 4.0 * beat;
    // Ten chords of two bars each: 20 bars, 64 seconds.
    const std::vector<Chord> chords = {
        {{57, 62, 66, 69, 73}, 38, {74, 76, 78, 81, 86}},  // Dmaj9
        {{59, 62, 66, 69}, 47, {74, 78, 81, 83, 86}},      // Bm7
        {{55, 59, 62, 66}, 43, {74, 79, 81, 83, 86}},      // Gmaj7
        {{57, 59, 64, 69}, 45, {76, 81, 83, 88}},          // Asus2
        {{55, 59, 62, 66}, 40, {74, 76, 79, 83, 86}},      // Em9
        {{57, 61, 64, 66}, 42, {76, 78, 81, 85}},          // F#m7
        {{57, 59, 62, 66}, 43, {74, 78, 81, 83}},          // Gmaj9
        {{57, 62, 64, 66}, 45, {74, 76, 78, 81}},          // A6sus4
        {{57, 61, 62, 66}, 47, {74, 78, 81, 83, 85}},      // Bm(add9)
        {{55, 59, 62, 66}, 43, {74, 76, 79, 81, 83}},      // Gmaj7, back to D
    };
    const double loop = bar * 2.0 * static_cast<double>(chords.size());
    Buffer pads = Seconds(loop), bells = Seconds(loop);
    std::mt19937 rng(20241224u);

    for (size_t c = 0; c < chords.size(); ++c) {
        const Chord& ch = chords[c];
        const double at = static_cast<double>(c) * 2.0 * bar;
        // Pads: two slightly detuned sines a note, slow in, held across the chord, long out.
        for (int note : ch.pad)
            for (double detune : {-0.06, 0.06}) {
                Voice v;
                v.start = at - 0.6;
                v.freq = Midi(note + detune);
                v.level = 0.05;
                v.attack = 1.6;
                v.hold = 2.0 * bar - 1.4;
                v.decay = 1.1;
                v.length = 2.0 * bar + 4.0;
                v.partials = {{1.0, 1.0}, {2.0, 0.12}, {3.0, 0.03}};
                Render(pads, v, true);
            }
        // Bass: the root, soft, with its octave to be heard on small speakers.
        Voice b;
        b.start = at;
        b.freq = Midi(ch.bass);
        b.level = 0.16;
        b.attack = 0.25;
        b.hold = 2.0 * bar - 1.0;
        b.decay = 0.8;
        b.length = 2.0 * bar + 2.5;
        b.partials = {{1.0, 1.0}, {2.0, 0.35}, {3.0, 0.08}};
        Render(pads, b, true);

        // Bells: eighth notes, played about two times in five, walking gently over the
        // chord's tones; a phrase rests on its last bar's second half.
        int step = static_cast<int>(Uniform(rng) * static_cast<double>(ch.tones.size()));
        for (int e = 0; e < 16; ++e) {
            if (e >= 12 && e % 2 == 1) continue;
            const double chance = (e % 4 == 0) ? 0.6 : 0.32;
            if (Uniform(rng) >= chance) continue;
            const double move = Uniform(rng);
            step += move < 0.35 ? -1 : (move < 0.7 ? 1 : 0);
            step = std::clamp(step, 0, static_cast<int>(ch.tones.size()) - 1);
            Voice v;
            v.start = at + e * beat * 0.5 + (Uniform(rng) - 0.5) * 0.012;  // a human touch
            v.freq = Midi(ch.tones[static_cast<size_t>(step)]);
            v.level = 0.09 + 0.05 * Uniform(rng);
            v.attack = 0.006;
            v.decay = 0.55;
            v.length = 2.6;
            v.partials = {{1.0, 1.0}, {2.0, 0.22}, {3.01, 0.06}, {4.2, 0.03}};
            Render(bells, v, true);
        }
    }
    // The bells sit a little further back, in more room than the pads.
    Reverb(bells, 0.55, 0.78, true);
    Buffer music = pads;
    for (size_t i = 0; i < music.size(); ++i) music[i] += bells[i];
    Reverb(music, 0.25, 0.7, true);
    Normalize(music, 0.7f);
    return music;
}

// --- the effects ------------------------------------------------------------------------------

Voice Bell(double start, double note, double level, double decay) {
    Voice v;
    v.start = start;
    v.freq = Midi(note);
    v.level = level;
    v.attack = 0.004;
    v.decay = decay;
    v.length = std::min(decay * 5.0, 1.2);
    v.partials = {{1.0, 1.0}, {2.0, 0.3}, {3.01, 0.1}, {5.4, 0.04}};
    return v;
}

/// A block breaking: a short crack, a glassy ping and a falling body.
Buffer Break(std::mt19937& rng) {
    Buffer b = Seconds(0.3);
    Noise(b, rng, 0.0, 0.12, 0.7, 0.018, 5000.0);
    Render(b, Bell(0.0, 88, 0.25, 0.06), false);
    Render(b, Bell(0.004, 95, 0.12, 0.045), false);
    Voice body;
    body.freq = 520.0;
    body.level = 0.35;
    body.attack = 0.002;
    body.decay = 0.05;
    body.length = 0.25;
    body.sweep = -12.0;
    body.partials = {{1.0, 1.0}, {2.0, 0.2}};
    Render(b, body, false);
    Normalize(b, 0.55f);
    return b;
}

/// A star or a ball picked up: two bright notes rising a fifth.
Buffer Pickup() {
    Buffer b = Seconds(0.45);
    Render(b, Bell(0.0, 88, 0.5, 0.12), false);
    Render(b, Bell(0.075, 95, 0.5, 0.16), false);
    Reverb(b, 0.25, 0.6, false);
    Normalize(b, 0.5f);
    return b;
}

/// A timed buff: a quick shimmering arpeggio up an octave.
Buffer Buff() {
    Buffer b = Seconds(0.9);
    const int notes[4] = {86, 90, 93, 98};
    for (int i = 0; i < 4; ++i) {
        Voice v = Bell(0.065 * i, notes[i], 0.4, 0.2);
        v.vibrato = 0.12;
        v.length = 0.75;
        Render(b, v, false);
    }
    Reverb(b, 0.4, 0.7, false);
    Normalize(b, 0.5f);
    return b;
}

/// The run failing: three soft notes falling through a minor triad over a low thump.
Buffer Fail() {
    Buffer b = Seconds(1.3);
    const int notes[3] = {69, 65, 62};
    for (int i = 0; i < 3; ++i) {
        Voice v;
        v.start = 0.16 * i;
        v.freq = Midi(notes[i]);
        v.level = 0.35;
        v.attack = 0.01;
        v.decay = i == 2 ? 0.45 : 0.22;
        v.length = i == 2 ? 1.1 : 0.6;
        v.partials = {{1.0, 1.0}, {3.0, 0.18}, {5.0, 0.06}};  // a soft, hollow tone
        Render(b, v, false);
    }
    Voice thump;
    thump.freq = 98.0;
    thump.level = 0.5;
    thump.attack = 0.004;
    thump.decay = 0.12;
    thump.length = 0.5;
    thump.sweep = -5.0;
    Render(b, thump, false);
    Reverb(b, 0.3, 0.65, false);
    Normalize(b, 0.55f);
    return b;
}

/// A button tapped: a short, soft wooden blip.
Buffer Tap(std::mt19937& rng) {
    Buffer b = Seconds(0.09);
    Voice v;
    v.freq = 980.0;
    v.level = 0.5;
    v.attack = 0.001;
    v.decay = 0.016;
    v.length = 0.09;
    v.sweep = -3.0;
    v.partials = {{1.0, 1.0}, {2.0, 0.25}};
    Render(b, v, false);
    Noise(b, rng, 0.0, 0.01, 0.15, 0.002, 6000.0);
    Normalize(b, 0.4f);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::mt19937 rng(7u);
    const std::vector<std::pair<const char*, Buffer>> files = {
        {"Music.wav", Music()}, {"Break.wav", Break(rng)}, {"Pickup.wav", Pickup()},
        {"Buff.wav", Buff()},   {"Fail.wav", Fail()},      {"Tap.wav", Tap(rng)},
    };
    for (const auto& [name, buffer] : files) {
        if (!WriteWav(dir / name, buffer)) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", (dir / name).c_str());
            return 1;
        }
        std::printf("%s: %.2f s\n", (dir / name).c_str(),
                    static_cast<double>(buffer.size()) / kRate);
    }
    return 0;
}
