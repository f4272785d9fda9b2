/*
 * Checks the synthesised alarm sounds at three levels: the finished WAV bytes, single samples at
 * note starts, and the helpers pcm16, duration and samples. Both sounds are compared with stored
 * sizes, headers and digests, so an intended change of sound needs new values in the goldens
 * table. The remaining tests pin the rules separately, which helps to tell why a digest moved.
 */
#include "QuarnelBrenlowe/AlertDelivery/Alarm/AlarmSynthesis.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace QuarnelBrenlowe {
namespace {

using namespace AlarmSynthesis;

// Copies the bytes in the machine's own order, so comparing with WAV's little-endian fields relies
// on a little-endian host. memcpy avoids a misaligned read.
std::uint32_t u32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

// Sample data starts after the 44-byte header with two bytes per mono sample, so index 10 is read
// at byte 64.
std::int16_t sampleAt(const QByteArray& wav, std::size_t index)
{
    std::int16_t v = 0;
    std::memcpy(&v, wav.constData() + 44 + 2 * index, 2);
    return v;
}

struct Golden {
    const char* name;
    QByteArray (*render)();
    qsizetype size;
    std::uint32_t samples;
    const char* header;
    const char* sha256;
};

// The headers and digests come from an independent rendering of the same formula, so a change
// to any constant, the envelope, the rounding or the byte order shows here.
const Golden goldens[] = {
    {"urgent", &urgentWav, 299'924, 149'940,
     "524946468c93040057415645666d7420100000000100010044ac000088580100020010006461746168930400",
     "d64fb23dab43bd1f7c5b3a2b96ba91584bc0250cc787f28f7fb0fd07fdfdde4d"},
    {"chime", &chimeWav, 79'424, 39'690,
     "524946463836010057415645666d7420100000000100010044ac000088580100020010006461746114360100",
     "220e649ed7cb1be55374d057487cd47da014c21f9fdd46ba5766bfb423947ae5"},
};

TEST(AlarmSynthesis, RendersBothSoundsByteForByte)
{
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.name);
        const QByteArray wav = g.render();
        ASSERT_EQ(wav.size(), g.size);
        EXPECT_EQ(wav.left(44).toHex(), QByteArray(g.header));
        // The RIFF size leaves out its own first 8 bytes: for urgent, 299,924 - 8 = 299,916 = 36 +
        // 2 * 149,940.
        EXPECT_EQ(u32(wav, 4), 36 + 2 * g.samples);
        EXPECT_EQ(u32(wav, 40), 2 * g.samples);
        EXPECT_EQ(QCryptographicHash::hash(wav, QCryptographicHash::Sha256).toHex(), QByteArray(g.sha256));
    }
}

TEST(AlarmSynthesis, EveryNoteStartsFromSilenceAndTheLastEndsAtTheBuffersEnd)
{
    const QByteArray urgent = urgentWav();
    for (const Note& note : urgentNotes) {
        EXPECT_EQ(sampleAt(urgent, static_cast<std::size_t>(note.start * sampleRate)), 0) << note.start;
    }
    const QByteArray chime = chimeWav();
    for (const Note& note : chimeNotes) {
        EXPECT_EQ(sampleAt(chime, static_cast<std::size_t>(note.start * sampleRate)), 0) << note.start;
    }
    // 3.25 s + 6,615 samples is exactly 149,940: nothing of the last note is cut off.
    EXPECT_EQ(static_cast<std::size_t>(3.25 * sampleRate) + static_cast<std::size_t>(sampleRate * urgentNoteLength),
              samples(urgentNotes, urgentNoteLength).size());
}

TEST(AlarmSynthesis, ConversionClampsRoundsHalfAwayAndNeverGivesTheNegativeExtreme)
{
    // Scaling is by 32,767: 0.5 becomes 16,383.5 and rounds to 16,384, while -1.0 stops at
    // -32,767.
    const std::vector<double> in{1.0, 1.5, -1.0, -7.0, 0.0, 0.5 / 32'767, -0.5 / 32'767, 0.25 / 32'767, 0.5};
    const std::vector<std::int16_t> out = pcm16(in, 1.0);
    const std::vector<std::int16_t> expected{32'767, 32'767, -32'767, -32'767, 0, 1, -1, 0, 16'384};
    EXPECT_EQ(out, expected);
    // The gain applies before the clamp: 0.6 * 2.0 = 1.2, held at full scale.
    EXPECT_EQ(pcm16(std::vector<double>{0.6}, 2.0), std::vector<std::int16_t>{32'767});
}

TEST(AlarmSynthesis, DurationIsTheLatestStartPlusOneNote)
{
    EXPECT_DOUBLE_EQ(duration(urgentNotes, urgentNoteLength), 3.4);
    EXPECT_DOUBLE_EQ(duration(chimeNotes, chimeNoteLength), 0.9);
    EXPECT_DOUBLE_EQ(duration({}, 0.2), 0.2);
    // The latest start comes first here, so taking the last element would give 0.2 instead of 0.6.
    const Note unordered[] = {{0.5, 440}, {0.1, 440}};
    EXPECT_DOUBLE_EQ(duration(unordered, 0.1), 0.6);
}

} // namespace
} // namespace QuarnelBrenlowe
