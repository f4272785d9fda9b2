#include "CorlaDesign/Rendering/DeviceBlit.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

using namespace corla;

namespace {

/// Qt's pool threads now: the context switches of each, by thread id.
using PoolThreads = std::map<QString, long long>;

PoolThreads poolThreads(bool* allAsleep = nullptr)
{
    PoolThreads threads;
    if (allAsleep != nullptr) {
        *allAsleep = true;
    }
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) {
            continue; // the thread ended meanwhile
        }
        bool pooled = false;
        bool asleep = false;
        long long switches = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Name:")) {
                pooled = line.contains("Thread (pooled)");
            } else if (line.startsWith("State:")) {
                asleep = line.contains("(sleeping)");
            } else if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:")) {
                switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        if (pooled) {
            threads[tid] = switches;
            if (allAsleep != nullptr && !asleep) {
                *allAsleep = false;
            }
        }
    }
    return threads;
}

/// Qt's pool threads once they have settled: every job done, and every thread back asleep
/// with no switch since the last look. A thread still finishing its part of an earlier
/// drawing would otherwise count as woken by the next.
PoolThreads settledPoolThreads()
{
    QThreadPool::globalInstance()->waitForDone();
    PoolThreads last = poolThreads();
    for (int look = 0; look < 1000; ++look) {
        QThread::msleep(2);
        bool allAsleep = false;
        PoolThreads now = poolThreads(&allAsleep);
        if (allAsleep && now == last) {
            return now;
        }
        last = std::move(now);
    }
    ADD_FAILURE() << "Qt's pool threads did not settle";
    return last;
}

/// Whether a pool thread was born or woke between the two readings. One that ended meanwhile
/// (an idle thread expiring) does not count.
bool poolWorked(const PoolThreads& before, const PoolThreads& after)
{
    for (const auto& [tid, switches] : after) {
        const auto earlier = before.find(tid);
        if (earlier == before.end() || earlier->second != switches) {
            return true;
        }
    }
    return false;
}

QImage translucentPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int alpha = (x * 7 + y * 3) % 256;
            image.setPixelColor(x, y, QColor((x * 5) % 256, (y * 9) % 256, 120, alpha));
        }
    }
    return image;
}

/// A rounded window shape as an uncomposited desktop cuts it: many rectangles.
QRegion roundedShape(QRect rect)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), 40, 40);
    return QRegion(path.toFillPolygon().toPolygon());
}

struct Canvas {
    QImage image{400, 400, QImage::Format_ARGB32_Premultiplied};
    Canvas() { image.fill(QColor(30, 60, 90)); }
};

} // namespace

TEST(DeviceBlit, CopiesWithoutWakingQtsThreadPoolAndDrawsWhatDrawImageDraws)
{
    const QImage picture = translucentPicture(360, 330);
    const QRegion shape = roundedShape(QRect(10, 10, 380, 380));
    ASSERT_GT(shape.rectCount(), 10);

    struct Case {
        const char* name;
        std::function<void(QPainter&)> setUp;
    };
    const Case cases[] = {
        {"no clip, smooth pixmaps asked for", [](QPainter& p) { p.setRenderHint(QPainter::SmoothPixmapTransform); }},
        {"a clip of many rectangles",
         [&](QPainter& p) {
             p.setRenderHint(QPainter::SmoothPixmapTransform);
             p.setClipRegion(shape);
         }},
        {"a clip of many rectangles, translated and half opaque",
         [&](QPainter& p) {
             p.setClipRegion(shape);
             p.translate(7, 5);
             p.setOpacity(0.5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas expected;
        {
            QPainter p(&expected.image);
            c.setUp(p);
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(QPoint(13, 21) - QPoint(int(p.deviceTransform().dx()), int(p.deviceTransform().dy())), picture);
        }
        Canvas actual;
        const PoolThreads before = settledPoolThreads();
        {
            QPainter p(&actual.image);
            c.setUp(p);
            blitDevicePixels(p, QPoint(13, 21), picture);
        }
        EXPECT_FALSE(poolWorked(before, poolThreads()));
        EXPECT_EQ(actual.image, expected.image);
    }
}

TEST(DeviceBlit, TheMeasureSeesTheThreadPoolThatAPlainDrawImageWakes)
{
    // Guards the test above: Qt's own drawImage under such a clip does go through the pool,
    // so an unchanged count means the copy kept away from it.
    const QImage picture = translucentPicture(360, 330);
    Canvas canvas;
    const PoolThreads before = settledPoolThreads();
    {
        QPainter p(&canvas.image);
        p.setClipRegion(roundedShape(QRect(10, 10, 380, 380)));
        p.drawImage(QPoint(13, 21), picture);
    }
    EXPECT_TRUE(poolWorked(before, poolThreads()));
}
