#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace QuarnelBrenlowe::AlarmSynthesis {

/// One note of a synthesized sound: its start in seconds from the beginning of the sound and
/// its frequency in hertz.
struct Note {
    double start = 0;
    double frequency = 0;
};

inline constexpr double sampleRate = 44'100;

/// Ten short falling notes in four groups, 3.4 s with 0.15 s notes.
inline constexpr std::array<Note, 10> urgentNotes{{
    {0.00, 659.25}, {0.25, 523.25}, {0.50, 440.00}, {1.00, 659.25}, {1.25, 523.25},
    {2.00, 659.25}, {2.25, 523.25}, {2.50, 440.00}, {3.00, 659.25}, {3.25, 523.25},
}};
inline constexpr double urgentNoteLength = 0.15;
inline constexpr double urgentGain = 0.9;

/// Three falling notes, 0.9 s with 0.18 s notes.
inline constexpr std::array<Note, 3> chimeNotes{{{0.00, 659.25}, {0.36, 523.25}, {0.72, 440.00}}};
inline constexpr double chimeNoteLength = 0.18;
inline constexpr double chimeGain = 0.7;

/// The latest note start plus the note length; the note length alone without notes.
double duration(std::span<const Note> notes, double noteLength);

/// The sound as samples in −1…1 (before gain) at 44.1 kHz: five harmonics per note with a
/// raised-cosine attack and release and a linear decay to 0.75. Starts and the note length
/// must be finite and non-negative.
std::vector<double> samples(std::span<const Note> notes, double noteLength);

/// Each sample times the gain, clamped to −1…1, scaled to ±32,767 and rounded half away from
/// zero (−32,768 never occurs).
std::vector<std::int16_t> pcm16(std::span<const double> samples, double gain);

/// A complete 16-bit mono 44.1 kHz WAV file of the notes.
QByteArray wavData(std::span<const Note> notes, double noteLength, double gain);

/// The two sounds of the alarm, rendered on each call (callers keep them).
QByteArray urgentWav();
QByteArray chimeWav();

} // namespace QuarnelBrenlowe::AlarmSynthesis
