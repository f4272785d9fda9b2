/*
 * Keeps each person's glucose history as one file per day plus a state file, with the disk work
 * done on a single writer thread. save leaves the newest archive per person in pending_;
 * writePending later takes them all, and writeArchive compares each with onDisk_ to write only
 * what differs. Archives that fail return to pending_ for a retry with a growing delay. Loading
 * looks in pending_ first, then queues a read that merges two folder layouts or falls back to a
 * single legacy file. Separate mutexes guard pending_ and onDisk_, and neither is held during disk
 * work.
 */
#include "CorlaEngine/History/FileHistoryPersistence.h"

#include "CorlaEngine/AtomicFile.h"
#include "CorlaEngine/History/HistoryLog.h"
#include "CorlaEngine/History/HistoryMerging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

namespace CorlaEngine {

namespace {

using corla::GlucoseReading;

QString qs(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString join(const QString& folder, std::string_view name)
{
    return folder + QLatin1Char('/') + qs(name);
}

// Tests the shape 0000-00-00, not the calendar: "2024-99-99" passes. The fixed width and leading
// zeros are what let removeOldDays compare names as text.
bool isDayName(const QString& base)
{
    if (base.size() != 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        const QChar c = base[i];
        if (i == 4 || i == 7) {
            if (c != QLatin1Char('-'))
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// How a file is named in the log: state and day files by their own name, which holds no
// person data, with the person folder as a hash; any other file by a hash alone.
QString logName(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The person is the parent folder's name. For "abc/2024-05-01.json" the log shows the day
    // file's name and a hash of "abc".
    const QString person = historyLogHash(info.dir().dirName().toStdString());
    if (name == QLatin1String("state.json") || (name.endsWith(QLatin1String(".json")) && isDayName(name.left(name.size() - 5))))
        return QStringLiteral("%1 of person %2").arg(name, person);
    return QStringLiteral("file %1").arg(historyLogHash(name.toStdString()));
}

// Reads one history file. A file that is missing or cannot be opened is absent, silently; one
// from a newer format version is left where it is; a symbolic link, a file larger than its
// kind's limit and any file that fails to decode are set aside.
template <typename T>
std::optional<T> readFile(const QString& path)
{
    auto bytes = AtomicFile::read(path, T::sizeLimit);
    if (!bytes) {
        // An absent or unreadable file may be fine at the next attempt, so it stays in place; only
        // a link or an oversized file goes on to be moved.
        if (bytes.error().kind != AtomicFile::ReadFailure::link && bytes.error().kind != AtomicFile::ReadFailure::tooLarge)
            return std::nullopt;
        qCCritical(lcHistory, "Moving aside unreadable history %s: %s", qUtf8Printable(logName(path)),
                   qUtf8Printable(bytes.error().reason));
        FileHistoryPersistence::moveAside(path);
        return std::nullopt;
    }
    auto decoded = T::decoded(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    if (decoded)
        return std::move(*decoded);
    // Only versions above 3 are left in place here; an unsupported lower version is set aside like
    // any other file that fails to decode.
    if (const auto* format = std::get_if<HistoryFormatError>(&decoded.error());
        format && format->kind == HistoryFormatError::Kind::unsupportedVersion && format->version > 3) {
        qCInfo(lcHistory, "Skipping history %s from format version %lld", qUtf8Printable(logName(path)),
               static_cast<long long>(format->version));
        return std::nullopt;
    }
    qCCritical(lcHistory, "Moving aside unreadable history %s: %s", qUtf8Printable(logName(path)),
               describe(decoded.error()).c_str());
    FileHistoryPersistence::moveAside(path);
    return std::nullopt;
}

bool isFolder(const QString& path)
{
    // lstat, so a link to a folder does not count as one, and no sweep follows it out of the
    // history.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<GlucoseReading> stableSortedByDate(std::vector<GlucoseReading> readings)
{
    // Stable, so readings with equal dates keep the order in which they were put together.
    std::stable_sort(readings.begin(), readings.end(), [](const auto& a, const auto& b) { return a.date < b.date; });
    return readings;
}

// The readings of `extra` that no reading of `readings` stands for (none within the duplicate
// window of it). `readings` is sorted by date.
std::vector<GlucoseReading> notCoveredBy(const std::vector<GlucoseReading>& readings,
                                         const std::vector<GlucoseReading>& extra)
{
    std::vector<GlucoseReading> result;
    for (const auto& reading : extra) {
        // One lookup is enough: the first reading not before the window's start is the earliest
        // candidate, and if it lies past the window's end, so do all later ones. Both ends count
        // as covered.
        const std::size_t i = firstReadingIndexNotBefore(reading.date - duplicateWindow, readings);
        if (i < readings.size() && readings[i].date <= reading.date + duplicateWindow)
            continue;
        result.push_back(reading);
    }
    return result;
}

// The readings to write for a day: the archive's, and every reading the file already holds
// that none of them stands for. A save thus never shortens a file (a clock running late drops
// a day's newest readings from the history the store restores), only retention does.
std::vector<GlucoseReading> withKeptReadings(std::vector<GlucoseReading> readings, const std::vector<GlucoseReading>& kept)
{
    auto extra = notCoveredBy(readings, kept);
    if (extra.empty())
        return readings;
    // The merged list is sorted again because the next comparison and lookup against these
    // readings rely on date order.
    readings.insert(readings.end(), extra.begin(), extra.end());
    return stableSortedByDate(std::move(readings));
}

} // namespace

// MARK: - Construction and the queue

FileHistoryPersistence::FileHistoryPersistence(QString directory, double debounceInterval, Scheduler scheduler)
    : directory_(std::move(directory)), debounceInterval_(debounceInterval), scheduler_(std::move(scheduler))
{
    thread_.setObjectName(qs(queueLabel));
    // Made without a parent, since Qt refuses to move an object that has one to another thread.
    // Its events are handled on the writer thread, which makes it the target for queued jobs.
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    thread_.start(QThread::LowPriority);
}

// An archive still waiting for its debounce or retry timer is not written here; call flush first
// when it must reach the disk.
FileHistoryPersistence::~FileHistoryPersistence()
{
    // Runs after everything queued before it; the timers of debounced writes die with it.
    QObject* worker = worker_;
    QThread* thread = &thread_;
    QMetaObject::invokeMethod(
        worker_,
        [worker, thread] {
            // Deleted on the writer thread, because a running QTimer must be stopped by the thread
            // it belongs to.
            qDeleteAll(worker->findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
            thread->quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    // Only after the thread has ended, when no event can still be on its way to the worker.
    delete worker_;
}

// Jobs run one at a time in the order they were queued. Reads thus see the outcome of earlier
// writes, and state touched only by jobs, such as sweptFolders_, needs no lock.
void FileHistoryPersistence::enqueue(std::function<void()> job)
{
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

// Returns false only when the limit passes first; the job is not cancelled and still runs later. A
// job that refers to the caller's local variables must therefore be given no limit, as load does.
bool FileHistoryPersistence::runAndWait(std::function<void()> job, std::optional<std::chrono::milliseconds> limit)
{
    struct Completion {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    // Work already on the writer thread runs at once: waiting for the queue from inside it
    // would never end.
    if (QThread::currentThread() == &thread_) {
        job();
        return true;
    }
    // Shared with the job, since a caller that gave up waiting returns while the job still has to
    // signal completion.
    auto completion = std::make_shared<Completion>();
    enqueue([completion, job = std::move(job)] {
        job();
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->condition.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    if (!limit) {
        // The predicate covers a job that finished before this wait began, and wake-ups without a
        // cause.
        completion->condition.wait(lock, [&] { return completion->done; });
        return true;
    }
    return completion->condition.wait_for(lock, *limit, [&] { return completion->done; });
}

// MARK: - Names and layout

QString FileHistoryPersistence::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Quarnel Brenlowe/History");
}

// An id made only of allowed characters, at most 80 of them, is its own folder name. Any other
// gets a hash of the whole id appended, so "a b" becomes "ab-" plus hex digits and stays apart
// from the id "ab". Changing this mapping would cut existing folders off from their ids.
std::string FileHistoryPersistence::folderName(std::string_view patientID)
{
    static constexpr std::string_view allowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    constexpr int maximumKept = 80;

    // Keep whole user-perceived characters that are one allowed character; a letter with a
    // combining mark is one character outside the set and goes whole.
    const QString text = qs(patientID);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    std::string kept;
    int keptCount = 0;
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1 && keptCount < maximumKept; end = finder.toNextBoundary()) {
        // One UTF-16 unit is the whole character here; a surrogate pair or a letter with a
        // combining mark is longer and is dropped.
        if (end - start == 1) {
            const QChar c = text[start];
            if (c.unicode() < 128 && allowed.find(static_cast<char>(c.unicode())) != std::string_view::npos) {
                kept.push_back(static_cast<char>(c.unicode()));
                ++keptCount;
            }
        }
        start = end;
    }
    // Also false for an id cut off at 80 characters, which then gets the hash like one that lost
    // characters.
    if (!kept.empty() && kept == patientID)
        return kept;

    // Runs over the raw bytes of the id, not over `kept`, so ids that differ only in dropped
    // characters still get different input. The multiplication wraps at 64 bits.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : patientID) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    // Room for 16 hex digits and the terminating zero; smaller hashes print shorter, without
    // padding.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(hash));
    return (kept.empty() ? std::string("patient") : kept) + "-" + hex;
}

QString FileHistoryPersistence::layoutFolder(std::string_view layout) const
{
    return join(directory_, layout);
}

QString FileHistoryPersistence::folderURL(std::string_view patientID) const
{
    return join(layoutFolder(currentLayout), folderName(patientID));
}

QStringList FileHistoryPersistence::dayFileURLs(const QString& folder)
{
    QStringList result;
    const QDir dir(folder);
    // System lists broken links too, and AllEntries more than plain files, so a link under a day's
    // name reaches readFile and is set aside there.
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(".json")))
            continue;
        if (isDayName(name.left(name.size() - 5)))
            result.push_back(folder + QLatin1Char('/') + name);
    }
    return result;
}

void FileHistoryPersistence::moveAside(const QString& path)
{
    // The entry itself is moved, also when it is a symbolic link (whose target stays as it is).
    const QByteArray native = QFile::encodeName(path);
    // There is one such copy per file: an earlier one is replaced.
    const QByteArray aside = QFile::encodeName(path + QStringLiteral(".corrupt"));
    ::unlink(aside.constData());
    // When the rename fails the entry is deleted, so that it is not found unreadable again at
    // every load.
    if (::rename(native.constData(), aside.constData()) != 0)
        ::unlink(native.constData());
    AtomicFile::syncFolder(QFileInfo(path).absolutePath());
}

// MARK: - Handing over and flushing

void FileHistoryPersistence::arm(double seconds, std::function<void()> onQueue)
{
    // A scheduler given to the constructor replaces the timer, but the work still goes through the
    // queue and so runs on the writer thread.
    if (scheduler_) {
        scheduler_(seconds, [this, onQueue = std::move(onQueue)] { enqueue(onQueue); });
        return;
    }
    // The upper bound of one day is 86,400,000 ms, which fits the int that QTimer takes.
    const double clamped = std::clamp(seconds, 0.0, 86400.0);
    QObject* worker = worker_;
    enqueue([worker, clamped, onQueue = std::move(onQueue)] {
        // Created inside the job because a child has to be made in its parent's thread. As a child
        // of the worker it is found by the destructor when the timer has not fired.
        auto* timer = new QTimer(worker);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::CoarseTimer);
        QObject::connect(timer, &QTimer::timeout, worker, [timer, onQueue] {
            // Deletion waits until control is back in the event loop, so the running callback and
            // what it captured stay alive.
            timer->deleteLater();
            onQueue();
        });
        timer->start(static_cast<int>(clamped * 1000.0));
    });
}

// Replaces an archive of the same person that is still waiting; older content is never queued
// behind newer. A debounced save arms a timer only if no write is scheduled, so a burst of saves
// leads to one write that takes the latest archives.
void FileHistoryPersistence::save(HistoryArchive archive, bool debounced)
{
    bool arming = false;
    {
        std::lock_guard lock(pendingMutex_);
        // Copied first, because the archive holding the id is moved in the same call.
        const std::string id = archive.patient.id;
        pending_.archives.insert_or_assign(id, std::move(archive));
        // While backing off after a failure, the retry timer takes every save along.
        if (pending_.isBackingOff)
            return;
        if (debounced) {
            arming = !pending_.isWriteScheduled;
            pending_.isWriteScheduled = true;
        }
    }
    if (!debounced) {
        enqueue([this] { writePending(Trigger::immediateSave); });
        return;
    }
    if (arming)
        arm(debounceInterval_, [this] { writePending(Trigger::debounceTimer); });
}

// True only when every waiting archive was written within the limit, or none was waiting. It also
// writes during a back-off. On the writer thread itself it runs at once and the limit has no
// effect.
bool FileHistoryPersistence::flush(std::chrono::milliseconds timeLimit)
{
    // Shared with the job, which may still store its result after a timeout has ended this call.
    auto written = std::make_shared<std::atomic<bool>>(false);
    const bool done = runAndWait([this, written] { written->store(writePending(Trigger::flush)); }, timeLimit);
    if (!done) {
        qCWarning(lcHistory, "The history was not written within %lld ms; it is still being written",
                  static_cast<long long>(timeLimit.count()));
        return false;
    }
    return written->load();
}

void FileHistoryPersistence::removeAll()
{
    {
        std::lock_guard lock(pendingMutex_);
        pending_.archives.clear();
        pending_.isWriteScheduled = false;
        pending_.isBackingOff = false;
        pending_.failures = 0;
        // Makes a retry timer armed earlier stale, so it can't cut short a back-off that begins
        // after the removal.
        ++pending_.retryGeneration;
    }
    // Queued behind a write already running, so files which that write is still making are removed
    // as well.
    runAndWait([this] { removeDirectory(); }, std::nullopt);
}

// MARK: - Writing (on the writer thread)

bool FileHistoryPersistence::writePending(Trigger trigger, std::uint64_t generation)
{
    // Takes every waiting archive in one step and writes them without the lock, so save never
    // waits for the disk. Returns true when nothing failed, which includes having had nothing to
    // write.
    std::vector<HistoryArchive> archives;
    {
        std::lock_guard lock(pendingMutex_);
        if (pending_.isBackingOff) {
            // Only the retry that is due, or a flush, writes while backing off.
            if (trigger == Trigger::debounceTimer || trigger == Trigger::immediateSave)
                return false;
            // A timer from an earlier back-off may fire late; only the one armed last carries the
            // current generation.
            if (trigger == Trigger::retryTimer && generation != pending_.retryGeneration)
                return false;
        }
        archives.reserve(pending_.archives.size());
        for (auto& [id, archive] : pending_.archives)
            archives.push_back(std::move(archive));
        pending_.archives.clear();
        // Cleared before the writing starts, so a save arriving meanwhile arms a timer of its own.
        pending_.isWriteScheduled = false;
    }

    std::vector<HistoryArchive> failed;
    for (auto& archive : archives)
        if (!writeArchive(archive))
            failed.push_back(std::move(archive));

    double delay = 0;
    std::uint64_t retry = 0;
    {
        std::lock_guard lock(pendingMutex_);
        if (failed.empty()) {
            pending_.failures = 0;
            pending_.isBackingOff = false;
            return true;
        }
        // The failed archives wait for the retry, unless a newer one of the same person came.
        for (auto& archive : failed) {
            const std::string id = archive.patient.id;
            // Does nothing when the key exists: an archive saved during the failed write is newer
            // and must win.
            pending_.archives.try_emplace(id, std::move(archive));
        }
        pending_.failures = std::min(pending_.failures + 1, 30);
        pending_.isBackingOff = true;
        pending_.isWriteScheduled = true;
        // Doubles with each failure in a row: the first waits firstRetryDelay, the second twice
        // that, the fourth eight times, up to longestRetryDelay. The count stops at 30, which
        // bounds the exponent at 29.
        delay = std::min(firstRetryDelay * std::ldexp(1.0, pending_.failures - 1), longestRetryDelay);
        retry = ++pending_.retryGeneration;
    }
    qCWarning(lcHistory, "The history will be written again in %.0f s", delay);
    arm(delay, [this, retry] { writePending(Trigger::retryTimer, retry); });
    return false;
}

// Works on a copy of the person's record and stores it back at the end, so the lock is held only
// for the lookup and the store. The steps are ordered: a foreign history moves away before
// anything is written, and older copies are deleted only after the new folder is complete.
bool FileHistoryPersistence::writeArchive(const HistoryArchive& archive)
{
    const std::string name = folderName(archive.patient.id);
    const QString folder = join(layoutFolder(currentLayout), name);

    OnDisk record;
    bool known = false;
    {
        std::lock_guard lock(onDiskMutex_);
        if (const auto it = onDisk_.find(name); it != onDisk_.end()) {
            record = it->second;
            known = true;
        }
    }
    // A folder this run knows nothing of may hold another person's history (two ids with one
    // folder name, or a folder copied in): that history moves out of the way first.
    if (!known && !setAsideForeignFolder(name, folder, archive.patient.id))
        return false;

    bool written = writeFolder(archive, folder, record);
    if (!written && record.hasFolders && !isFolder(folder)) {
        // The person folder was removed meanwhile. Start over once, from nothing known, so
        // that every folder and file is made again. A folder that is still there failed for
        // another reason (a full disk): writing everything again would only fail again.
        OnDisk fresh;
        fresh.isMigrated = record.isMigrated;
        fresh.supersedesFormerFolder = record.supersedesFormerFolder;
        record = std::move(fresh);
        written = writeFolder(archive, folder, record);
    }
    removeOldDays(folder, archive, record);

    // The legacy file and the former layout's folder may hold the only full copy until this write
    // has succeeded, so a failure leaves both for the next attempt.
    if (written) {
        if (!record.isMigrated) {
            QFile::remove(join(directory_, name + ".json"));
            record.isMigrated = true;
        }
        if (record.supersedesFormerFolder) {
            QDir(join(layoutFolder(formerLayout), name)).removeRecursively();
            record.supersedesFormerFolder = false;
        }
    }

    std::lock_guard lock(onDiskMutex_);
    // Stored after a failure too: it lists the days that did get written, and the retry can skip
    // them.
    onDisk_.insert_or_assign(name, std::move(record));
    return written;
}

bool FileHistoryPersistence::setAsideForeignFolder(const std::string& name, const QString& folder,
                                                   const std::string& patientID)
{
    // Without a state file nothing names an owner, so the folder is taken as usable; writeFolder
    // then keeps the readings of day files it finds.
    if (!QFileInfo::exists(folder + QStringLiteral("/state.json")))
        return true;
    const auto state = readFile<HistoryStateFile>(folder + QStringLiteral("/state.json"));
    if (!state || state->patient.id == patientID)
        return true;
    // Under the other person's own folder name when that is free, so that it still loads for
    // them; else beside it, as a folder set aside.
    const QString layout = layoutFolder(currentLayout);
    const std::string ownName = folderName(state->patient.id);
    QStringList targets;
    // If folder "ab" holds the history of id "cd", it moves to "cd", or to "ab.corrupt" when "cd"
    // is taken. folderName never yields a dot, so the second name can't be the folder of a patient
    // id.
    if (ownName != name)
        targets.push_back(join(layout, ownName));
    targets.push_back(join(layout, name + ".corrupt"));
    for (const QString& target : targets) {
        // exists() follows links and is false for a broken one, hence the separate test.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (::rename(QFile::encodeName(folder).constData(), QFile::encodeName(target).constData()) == 0) {
            qCWarning(lcHistory, "Moving aside the history of another person found in the folder of %s",
                      qUtf8Printable(historyLogHash(name)));
            AtomicFile::syncFolder(layout);
            return true;
        }
    }
    // With both names taken nothing is written over the other history; the archive fails and waits
    // for the retry.
    qCCritical(lcHistory, "Couldn’t save glucose history: %s", "its folder holds another person’s history");
    return false;
}

void FileHistoryPersistence::sweepOnce(const QString& folder) const
{
    // Once per folder and run is enough for leftovers of earlier runs. Sweeping is harmless to
    // current writes because both happen on the writer thread, one after the other.
    if (!sweptFolders_.insert(folder).second)
        return;
    if (const int removed = AtomicFile::removeLeftoverTemporaries(folder); removed > 0)
        qCInfo(lcHistory, "Removed %d temporary files left by an interrupted write in the folder of %s", removed,
               qUtf8Printable(historyLogHash(QFileInfo(folder).fileName().toStdString())));
}

// Writes the days that differ from the record, then the state file. `onDisk` is updated after each
// success, so when one of three days fails, the retry writes that one and skips the other two. A
// failed day does not stop the remaining ones.
bool FileHistoryPersistence::writeFolder(const HistoryArchive& archive, const QString& folder, OnDisk& onDisk)
{
    if (!onDisk.hasFolders) {
        for (const QString& path : {directory_, layoutFolder(currentLayout), folder}) {
            if (auto made = AtomicFile::makePrivateFolders(path); !made) {
                qCCritical(lcHistory, "Couldn’t create the history folder: %s", qUtf8Printable(made.error()));
                return false;
            }
        }
        onDisk.hasFolders = true;
    }
    sweepOnce(folder);

    bool result = true;
    for (auto& [day, dayReadings] : groupedByDay(archive.readings)) {
        const QString path = folder + QLatin1Char('/') + qs(day) + QStringLiteral(".json");
        const auto known = onDisk.days.find(day);
        // What the file holds: as recorded, or, for a day this run knows nothing of, as read
        // now (its readings may never have been loaded, when the state file was unreadable).
        std::vector<GlucoseReading> onFile;
        if (known != onDisk.days.end()) {
            onFile = known->second;
        } else if (auto existing = readFile<HistoryDayFile>(path)) {
            onFile = std::move(existing->readings);
            if (const auto extra = notCoveredBy(dayReadings, onFile); !extra.empty())
                qCInfo(lcHistory, "Keeping %zu readings of %s that the saved history lacks", extra.size(), day.c_str());
        }
        // An unknown day whose file is missing, unreadable or without readings counts as not there
        // and is written.
        const bool fileExists = known != onDisk.days.end() || !onFile.empty();
        auto readings = withKeptReadings(std::move(dayReadings), onFile);
        // Nothing new for this day, so the file stays untouched; a day just read from disk is
        // still recorded, which saves reading it next time.
        if (fileExists && readings == onFile) {
            onDisk.days.insert_or_assign(day, std::move(onFile));
            continue;
        }
        if (writeDay(day, readings, path))
            onDisk.days.insert_or_assign(day, std::move(readings));
        else
            result = false;
    }

    HistoryStateFile state = HistoryStateFile::from(archive);
    // Skipped when the last state written or loaded has the same content, so a save that adds
    // nothing costs no disk write.
    if (!(onDisk.state && onDisk.state->hasSameContent(state))) {
        if (!writeState(state, folder + QStringLiteral("/state.json")))
            return false;
        onDisk.state = std::move(state);
    }
    return result;
}

bool FileHistoryPersistence::writeDay(const std::string& day, const std::vector<GlucoseReading>& readings,
                                      const QString& path)
{
    return writeEncoded(HistoryDayFile{day, readings}.encoded(), path);
}

bool FileHistoryPersistence::writeState(const HistoryStateFile& state, const QString& path)
{
    return writeEncoded(state.encoded(), path);
}

// A failed encoding is reported like a failed write, so that archive also goes through the retry.
bool FileHistoryPersistence::writeEncoded(const std::expected<std::string, std::string>& encoded, const QString& path)
{
    if (!encoded) {
        qCCritical(lcHistory, "Couldn’t save glucose history: %s", encoded.error().c_str());
        return false;
    }
    if (auto written = AtomicFile::write(path, QByteArray::fromStdString(*encoded)); !written) {
        qCCritical(lcHistory, "Couldn’t save glucose history: %s", qUtf8Printable(written.error()));
        return false;
    }
    return true;
}

void FileHistoryPersistence::removeOldDays(const QString& folder, const HistoryArchive& archive, OnDisk& onDisk)
{
    // The window ends at the newest reading stored, or at the time of saving when that is
    // earlier: a clock running far ahead must not make every stored day look old. With no
    // reading known, nothing says which days are old.
    std::optional<Date> newest;
    // Dates that are not finite are passed over, as they would make the cutoff meaningless.
    const auto consider = [&newest](const std::vector<GlucoseReading>& readings) {
        for (const auto& reading : readings)
            if (std::isfinite(reading.date) && (!newest || reading.date > *newest))
                newest = reading.date;
    };
    consider(archive.readings);
    // Covers days kept from disk that the archive lacks, so a late clock with a short archive
    // doesn't move the window.
    for (const auto& [day, readings] : onDisk.days)
        consider(readings);
    if (!newest)
        return;
    // If the save was made on 5 June but a reading is dated 20 June, retention is counted back
    // from 5 June.
    const std::string cutoff = dayName(std::min(archive.savedAt, *newest) - historyRetention);
    if (cutoff.empty())
        return;
    const QString cutoffName = qs(cutoff);
    bool removed = false;
    for (const QString& path : dayFileURLs(folder)) {
        const QString base = QFileInfo(path).fileName().left(10);
        // Text order is date order for these names: "2024-09-30" sorts before "2024-10-01". The
        // cutoff day itself is kept.
        if (base >= cutoffName)
            continue;
        // The removal stands on the left of the ||, or it would no longer run once one file had
        // been removed.
        removed = QFile::remove(path) || removed;
        onDisk.days.erase(base.toStdString());
    }
    if (removed)
        AtomicFile::syncFolder(folder);
}

void FileHistoryPersistence::removeDirectory()
{
    {
        std::lock_guard lock(onDiskMutex_);
        // A record that outlived the files would make the next save skip days and state as already
        // written.
        onDisk_.clear();
    }
    sweptFolders_.clear();
    QDir root(directory_);
    if (!root.exists())
        return;
    if (!root.removeRecursively())
        qCCritical(lcHistory, "Couldn’t remove glucose history: %s", "some files could not be deleted");
}

// MARK: - Loading

std::optional<HistoryArchive> FileHistoryPersistence::load(const std::optional<std::string>& patientID)
{
    // A waiting archive is newer than the files. Once writePending has taken it, the read below
    // queues behind that write and finds it on disk.
    if (auto archive = pendingArchive(patientID))
        return archive;
    std::optional<HistoryArchive> result;
    // Capturing references is allowed because this wait has no limit.
    runAndWait([this, &result, &patientID] { result = readArchive(patientID); }, std::nullopt);
    return result;
}

std::optional<AlertState> FileHistoryPersistence::loadAlertState(const std::string& patientID)
{
    if (auto archive = pendingArchive(patientID))
        return std::move(archive->alertState);
    std::optional<AlertState> result;
    runAndWait([this, &result, &patientID] { result = readAlertState(patientID); }, std::nullopt);
    return result;
}

// Returns a copy, so the caller can use it after the lock is released. Without an id, the archive
// saved last is chosen among all people waiting.
std::optional<HistoryArchive> FileHistoryPersistence::pendingArchive(const std::optional<std::string>& patientID) const
{
    std::lock_guard lock(pendingMutex_);
    if (patientID) {
        const auto it = pending_.archives.find(*patientID);
        if (it == pending_.archives.end())
            return std::nullopt;
        return it->second;
    }
    const HistoryArchive* latest = nullptr;
    for (const auto& [id, archive] : pending_.archives)
        if (!latest || archive.savedAt > latest->savedAt)
            latest = &archive;
    if (!latest)
        return std::nullopt;
    return *latest;
}

std::optional<HistoryArchive> FileHistoryPersistence::readArchive(const std::optional<std::string>& patientID)
{
    if (patientID) {
        auto archive = readPerson(folderName(*patientID), patientID);
        // A folder name doesn't prove whose history is inside; the id stored in the state does.
        if (!archive || archive->patient.id != *patientID)
            return std::nullopt;
        return archive;
    }
    // Without an id, the first folder or legacy file that can be read wins, starting with the most
    // recently modified; an unreadable one is passed over.
    for (const std::string& name : candidateFolderNames())
        if (auto archive = readPerson(name, std::nullopt))
            return archive;
    return std::nullopt;
}

std::optional<AlertState> FileHistoryPersistence::readAlertState(const std::string& patientID) const
{
    // As a whole load would choose: the newer state file of the two layouts (the current one
    // on a tie), and the legacy archive only when neither folder holds one. Nothing is recorded
    // for the writer; the whole load that follows does that.
    const std::string name = folderName(patientID);
    std::optional<HistoryStateFile> newest;
    for (std::string_view layout : {currentLayout, formerLayout}) {
        const QString folder = join(layoutFolder(layout), name);
        if (!isFolder(folder))
            continue;
        sweepOnce(folder);
        auto state = readFile<HistoryStateFile>(folder + QStringLiteral("/state.json"));
        // The strict comparison lets the current layout, read first, win a tie, the same choice
        // merged makes.
        if (state && (!newest || state->savedAt > newest->savedAt))
            newest = std::move(state);
    }
    // When the newest state belongs to another person the answer is empty, without trying the
    // legacy file.
    if (newest)
        return newest->patient.id == patientID ? std::optional(std::move(newest->alertState)) : std::nullopt;
    auto legacy = readFile<HistoryArchive>(join(directory_, name + ".json"));
    if (!legacy || legacy->patient.id != patientID)
        return std::nullopt;
    return std::move(legacy->alertState);
}

// Collects names from both layouts and the legacy files, newest change first. A folder's
// modification time moves when write renames a file into it, so the person saved last tends to
// come first.
std::vector<std::string> FileHistoryPersistence::candidateFolderNames() const
{
    struct Candidate {
        std::string name;
        qint64 modified;
    };
    // Entries without a valid time sort last instead of being left out.
    constexpr qint64 distantPast = std::numeric_limits<qint64>::min();
    std::vector<Candidate> candidates;
    const auto modified = [](const QFileInfo& info) {
        const QDateTime date = info.lastModified();
        return date.isValid() ? date.toMSecsSinceEpoch() : distantPast;
    };
    for (std::string_view layout : {currentLayout, formerLayout}) {
        const QDir dir(layoutFolder(layout));
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted))
            if (info.isDir())
                candidates.push_back({info.fileName().toStdString(), modified(info)});
    }
    const QDir root(directory_);
    for (const QFileInfo& info : root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted)) {
        const QString name = info.fileName();
        // Size 5 is ".json" alone, which would leave an empty name.
        if (info.isDir() || !name.endsWith(QLatin1String(".json")) || name.size() <= 5)
            continue;
        candidates.push_back({name.left(name.size() - 5).toStdString(), modified(info)});
    }
    // Stable, so at equal times the current layout stays ahead of the former one, and both ahead
    // of the legacy files.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.modified > b.modified; });
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    // A name may occur in several places, but readPerson looks in all of them itself, so trying it
    // once is enough.
    for (auto& candidate : candidates)
        if (seen.insert(candidate.name).second)
            names.push_back(std::move(candidate.name));
    return names;
}

std::optional<HistoryArchive> FileHistoryPersistence::readPerson(const std::string& name,
                                                                 const std::optional<std::string>& expectedID)
{
    auto current = readFolder(join(layoutFolder(currentLayout), name));
    auto former = readFolder(join(layoutFolder(formerLayout), name));
    // The legacy archive counts only when neither layout has a readable state. No record is made
    // for it, so the first write creates the folder and afterwards deletes this file.
    if (!current && !former)
        return readFile<HistoryArchive>(join(directory_, name + ".json"));

    HistoryArchive archive = current && former ? merged(current->archive, former->archive)
                           : current           ? std::move(current->archive)
                                               : std::move(former->archive);
    // A history that is refused (another person's) leaves no record: the writer would take
    // its days for this person's and replace them.
    if (expectedID && archive.patient.id != *expectedID)
        return archive;
    // Describes the current layout's files only. Days found just in the former folder are left
    // out, so the next save writes them to the current one.
    OnDisk record = current ? current->record : OnDisk{};
    // Tells writeArchive to delete the former folder, whose readings are merged by now, once a
    // write has succeeded in full.
    record.supersedesFormerFolder = former.has_value();
    {
        std::lock_guard lock(onDiskMutex_);
        onDisk_.insert_or_assign(name, std::move(record));
    }
    return archive;
}

// The state file decides: without a readable one the result is empty, and the day files are left
// for writeFolder to take up. Besides the archive it returns a record of what each file holds.
std::optional<FileHistoryPersistence::PersonHistory> FileHistoryPersistence::readFolder(const QString& folder) const
{
    if (isFolder(folder))
        sweepOnce(folder);
    auto state = readFile<HistoryStateFile>(folder + QStringLiteral("/state.json"));
    if (!state)
        return std::nullopt;
    PersonHistory person;
    person.record.state = state;
    std::vector<GlucoseReading> readings;
    for (const QString& path : dayFileURLs(folder)) {
        auto day = readFile<HistoryDayFile>(path);
        // A day that can't be read is missing from the record too, so the writer looks at its file
        // again before replacing it.
        if (!day)
            continue;
        // Copied before the next statement moves the same readings into the record.
        readings.insert(readings.end(), day->readings.begin(), day->readings.end());
        person.record.days.insert_or_assign(QFileInfo(path).fileName().left(10).toStdString(), std::move(day->readings));
    }
    // Sorted as a whole, because the folder was listed in no particular order.
    person.archive = HistoryArchive{state->patient, stableSortedByDate(std::move(readings)), state->alertState,
                                    state->savedAt, state->serverClockOffset};
    return person;
}

// Joins the readings of both layouts and takes everything else from the archive saved later, the
// current one on a tie.
HistoryArchive FileHistoryPersistence::merged(HistoryArchive current, HistoryArchive former)
{
    // Only exactly equal dates count as the same reading, and the current layout's version is
    // kept. Readings a moment apart both stay.
    std::unordered_set<double> dates;
    dates.reserve(current.readings.size());
    for (const auto& reading : current.readings)
        dates.insert(reading.date);
    std::vector<GlucoseReading> readings = std::move(current.readings);
    for (const auto& reading : former.readings)
        if (!dates.contains(reading.date))
            readings.push_back(reading);
    // By now the readings of both are in the separate list, so moving either archive loses none.
    HistoryArchive result = former.savedAt > current.savedAt ? std::move(former) : std::move(current);
    result.readings = stableSortedByDate(std::move(readings));
    return result;
}

} // namespace CorlaEngine
