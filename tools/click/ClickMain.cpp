// Writes the screenshot click: a shutter's two snaps (the blade opening, then closing 38 ms later) as
// band-limited noise bursts with fast exponential decay, mono 16-bit PCM at 44100 Hz. The noise comes from
// a fixed linear congruential generator and the result is scaled so the largest sample magnitude is
// exactly kPeak: the bytes and the peak are the same on every build.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kLength = kRate * 90 / 1000;  // 90 ms
constexpr int kPeak = 24576;                // 0.75 of full scale

struct Snap {
    double start;     // seconds
    double decay;     // seconds for the level to fall by 1/e
    double level;
    double tone;      // Hz of the ringing body, mixed into the noise
};

constexpr Snap kSnaps[] = {
    {0.000, 0.0040, 1.00, 2400.0},
    {0.038, 0.0055, 0.70, 1700.0},
};

uint32_t state = 0x13579BDFu;
double Noise() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;  // [-1, 1)
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <click.wav>\n", argv[0]);
        return 2;
    }
    std::vector<double> wave(kLength, 0.0);
    double lowPass = 0.0;
    for (int i = 0; i < kLength; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double noise = Noise();
        lowPass += 0.45 * (noise - lowPass);  // takes the hiss off the top
        double sample = 0.0;
        for (const Snap& snap : kSnaps) {
            if (t < snap.start) continue;
            const double age = t - snap.start;
            const double attack = age < 0.0003 ? age / 0.0003 : 1.0;  // 0.3 ms rise: no step
            const double envelope = snap.level * attack * std::exp(-age / snap.decay);
            sample += envelope * (0.7 * lowPass + 0.3 * std::sin(2.0 * M_PI * snap.tone * age));
        }
        wave[static_cast<size_t>(i)] = sample;
    }
    // The last 5 ms fade to zero, so the click ends without a step.
    const int fade = kRate * 5 / 1000;
    for (int i = 0; i < fade; ++i) wave[static_cast<size_t>(kLength - 1 - i)] *= static_cast<double>(i) / fade;

    double largest = 0.0;
    for (double s : wave) largest = std::fmax(largest, std::fabs(s));
    std::vector<int16_t> samples(kLength);
    for (int i = 0; i < kLength; ++i) {
        long v = std::lround(wave[static_cast<size_t>(i)] / largest * kPeak);
        if (v > kPeak) v = kPeak;
        if (v < -kPeak) v = -kPeak;
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(v);
    }

    const uint32_t dataBytes = static_cast<uint32_t>(kLength * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutU32(out, 4 + 8 + 16 + 8 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1);          // PCM
    PutU16(out, 1);          // mono
    PutU32(out, kRate);
    PutU32(out, kRate * 2);  // bytes per second
    PutU16(out, 2);          // block align
    PutU16(out, 16);         // bits per sample
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));

    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    if (std::fclose(file) != 0 || !ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
