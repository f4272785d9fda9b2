/*
 * Renders the alarm sounds in memory from tables of notes. samples() mixes the notes into one
 * buffer of doubles, pcm16() applies the gain and converts to 16-bit integers, and wavData() puts
 * a WAV header in front. No state is kept between calls.
 */
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmSynthesis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace QuarnelBrenlowe::AlarmSynthesis {

namespace {

constexpr double attack = 0.012;
constexpr double release = 0.03;
// The sum of the harmonic weights, 1 + 0.5 + 0.33 + 0.25 + 0.2; dividing by it keeps a single note
// within −1…1.
constexpr double harmonicSum = 2.28;
constexpr double fullScale = 32'767;

// Writes the lowest byte first: 44,100 (0xAC44) in four bytes gives 44 AC 00 00. At most 4 bytes,
// as the value has 32 bits.
void appendLE(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.append(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
}

} // namespace

double duration(std::span<const Note> notes, double noteLength)
{
    double latest = 0;
    for (const Note& note : notes) {
        latest = std::max(latest, note.start);
    }
    return latest + noteLength;
}

std::vector<double> samples(std::span<const Note> notes, double noteLength)
{
    const auto count = static_cast<std::size_t>(std::ceil(duration(notes, noteLength) * sampleRate));
    std::vector<double> buffer(count, 0.0);
    const auto noteSamples = static_cast<std::size_t>(sampleRate * noteLength);
    for (const Note& note : notes) {
        const auto first = static_cast<std::size_t>(note.start * sampleRate);
        const double omega = 2 * std::numbers::pi * note.frequency;
        for (std::size_t j = 0; j < noteSamples; ++j) {
            const std::size_t index = first + j;
            // Keeps the write inside the buffer should rounding carry a note past its end.
            if (index >= count) {
                continue;
            }
            const double t = static_cast<double>(j) / sampleRate;
            const double tone = (std::sin(omega * t) + 0.5 * std::sin(2 * omega * t) + 0.33 * std::sin(3 * omega * t)
                                    + 0.25 * std::sin(4 * omega * t) + 0.2 * std::sin(5 * omega * t))
                / harmonicSum;
            const double decay = 1 - 0.25 * t / noteLength;
            double envelope = decay;
            if (t < attack) {
                // Rises smoothly from silence: at 6 ms, half the attack, the factor is 0.5 times
                // the decay.
                envelope = decay * 0.5 * (1 - std::cos(std::numbers::pi * t / attack));
            } else if (noteLength - t < release) {
                envelope = decay * 0.5 * (1 - std::cos(std::numbers::pi * std::max(noteLength - t, 0.0) / release));
            }
            // Overlapping notes add up and may exceed 1; pcm16() clamps them.
            buffer[index] += tone * envelope;
        }
    }
    return buffer;
}

std::vector<std::int16_t> pcm16(std::span<const double> samples, double gain)
{
    std::vector<std::int16_t> out;
    out.reserve(samples.size());
    for (const double x : samples) {
        // NaN cannot come from the fixed tables; clamp would pass it through, so map it to 0.
        const double scaled = std::isnan(x * gain) ? 0.0 : std::clamp(x * gain, -1.0, 1.0);
        out.push_back(static_cast<std::int16_t>(std::round(scaled * fullScale)));
    }
    return out;
}

// The header must stay 44 bytes long, because liveAlarmOutput() strips exactly that many to get
// the bare samples.
QByteArray wavData(std::span<const Note> notes, double noteLength, double gain)
{
    const std::vector<double> raw = samples(notes, noteLength);
    const std::vector<std::int16_t> pcm = pcm16(raw, gain);
    const auto dataSize = static_cast<std::uint32_t>(2 * pcm.size());
    QByteArray out;
    out.reserve(static_cast<qsizetype>(44 + std::size_t{dataSize}));
    out.append("RIFF", 4);
    // Counts everything after the first 8 bytes: 1,000 samples make 2,000 data bytes, 2,036 here
    // and a file of 2,044.
    appendLE(out, 36 + dataSize, 4);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    appendLE(out, 16, 4);
    appendLE(out, 1, 2);
    appendLE(out, 1, 2);
    // Must match sampleRate, or pitch and length change; the next value is this rate times 2 bytes
    // per sample.
    appendLE(out, 44'100, 4);
    appendLE(out, 88'200, 4);
    appendLE(out, 2, 2);
    appendLE(out, 16, 2);
    out.append("data", 4);
    appendLE(out, dataSize, 4);
    for (const std::int16_t sample : pcm) {
        appendLE(out, static_cast<std::uint16_t>(sample), 2);
    }
    return out;
}

QByteArray urgentWav()
{
    return wavData(urgentNotes, urgentNoteLength, urgentGain);
}

QByteArray chimeWav()
{
    return wavData(chimeNotes, chimeNoteLength, chimeGain);
}

} // namespace QuarnelBrenlowe::AlarmSynthesis
