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
#include <condition_variable>
#include <unordered_set>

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
    const QString person = historyLogHash(info.dir().dirName().toStdString());
    if (name == QLatin1String("state.json") || (name.endsWith(QLatin1String(".json")) && isDayName(name.left(name.size() - 5))))
        return QStringLiteral("%1 of person %2").arg(name, person);
    return QStringLiteral("file %1").arg(historyLogHash(name.toStdString()));
}

// Reads one history file. A file that cannot be opened is absent, silently; one from a newer
// format version is left where it is; any other that fails to decode is set aside.
template <typename T>
std::optional<T> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    file.close();
    auto decoded = T::decoded(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (decoded)
        return std::move(*decoded);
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

std::vector<GlucoseReading> stableSortedByDate(std::vector<GlucoseReading> readings)
{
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
        const std::size_t i = firstReadingIndexNotBefore(reading.date - duplicateWindow, readings);
        if (i < readings.size() && readings[i].date <= reading.date + duplicateWindow)
            continue;
        result.push_back(reading);
    }
    return result;
}

bool endsWith(const std::vector<GlucoseReading>& whole, const std::vector<GlucoseReading>& tail)
{
    return tail.size() <= whole.size() && std::equal(tail.begin(), tail.end(), whole.end() - static_cast<std::ptrdiff_t>(tail.size()));
}

} // namespace

// MARK: - Construction and the queue

FileHistoryPersistence::FileHistoryPersistence(QString directory, double debounceInterval, Scheduler scheduler)
    : directory_(std::move(directory)), debounceInterval_(debounceInterval), scheduler_(std::move(scheduler))
{
    thread_.setObjectName(qs(queueLabel));
    worker_ = new QObject;
    worker_->moveToThread(&thread_);
    thread_.start(QThread::LowPriority);
}

FileHistoryPersistence::~FileHistoryPersistence()
{
    // Runs after everything queued before it; the timers of debounced writes die with it.
    QObject* worker = worker_;
    QThread* thread = &thread_;
    QMetaObject::invokeMethod(
        worker_,
        [worker, thread] {
            qDeleteAll(worker->findChildren<QTimer*>(Qt::FindDirectChildrenOnly));
            thread->quit();
        },
        Qt::QueuedConnection);
    thread_.wait();
    delete worker_;
}

void FileHistoryPersistence::enqueue(std::function<void()> job)
{
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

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
    auto completion = std::make_shared<Completion>();
    enqueue([completion, job = std::move(job)] {
        job();
        std::lock_guard lock(completion->mutex);
        completion->done = true;
        completion->condition.notify_all();
    });
    std::unique_lock lock(completion->mutex);
    if (!limit) {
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
        if (end - start == 1) {
            const QChar c = text[start];
            if (c.unicode() < 128 && allowed.find(static_cast<char>(c.unicode())) != std::string_view::npos) {
                kept.push_back(static_cast<char>(c.unicode()));
                ++keptCount;
            }
        }
        start = end;
    }
    if (!kept.empty() && kept == patientID)
        return kept;

    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : patientID) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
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
    const QString aside = path + QStringLiteral(".corrupt");
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        QFile::remove(path);
    AtomicFile::syncFolder(QFileInfo(path).absolutePath());
}

// MARK: - Handing over and flushing

void FileHistoryPersistence::save(HistoryArchive archive, bool debounced)
{
    bool arm = false;
    {
        std::lock_guard lock(pendingMutex_);
        const std::string id = archive.patient.id;
        pending_.archives.insert_or_assign(id, std::move(archive));
        if (debounced) {
            arm = !pending_.isWriteScheduled;
            pending_.isWriteScheduled = true;
        }
    }
    if (!debounced) {
        enqueue([this] { writePending(); });
        return;
    }
    if (!arm)
        return;
    auto fire = [this] { enqueue([this] { writePending(); }); };
    if (scheduler_) {
        scheduler_(debounceInterval_, std::move(fire));
        return;
    }
    const double seconds = std::clamp(debounceInterval_, 0.0, 86400.0);
    QObject* worker = worker_;
    enqueue([this, worker, seconds] {
        auto* timer = new QTimer(worker);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::CoarseTimer);
        QObject::connect(timer, &QTimer::timeout, worker, [this, timer] {
            timer->deleteLater();
            writePending();
        });
        timer->start(static_cast<int>(seconds * 1000.0));
    });
}

bool FileHistoryPersistence::flush(std::chrono::milliseconds timeLimit)
{
    const bool done = runAndWait([this] { writePending(); }, timeLimit);
    if (!done)
        qCWarning(lcHistory, "The history was not written within %lld ms; it is still being written",
                  static_cast<long long>(timeLimit.count()));
    return done;
}

void FileHistoryPersistence::removeAll()
{
    {
        std::lock_guard lock(pendingMutex_);
        pending_.archives.clear();
        pending_.isWriteScheduled = false;
    }
    runAndWait([this] { removeDirectory(); }, std::nullopt);
}

// MARK: - Writing (on the writer thread)

void FileHistoryPersistence::writePending()
{
    std::vector<HistoryArchive> archives;
    {
        std::lock_guard lock(pendingMutex_);
        archives.reserve(pending_.archives.size());
        for (auto& [id, archive] : pending_.archives)
            archives.push_back(std::move(archive));
        pending_.archives.clear();
        pending_.isWriteScheduled = false;
    }
    for (const auto& archive : archives)
        writeArchive(archive);
}

void FileHistoryPersistence::writeArchive(const HistoryArchive& archive)
{
    const std::string name = folderName(archive.patient.id);
    const QString folder = join(layoutFolder(currentLayout), name);

    OnDisk record;
    {
        std::lock_guard lock(onDiskMutex_);
        if (const auto it = onDisk_.find(name); it != onDisk_.end())
            record = it->second;
    }

    bool written = writeFolder(archive, folder, record);
    if (!written && record.hasFolders) {
        // The folders existed; perhaps they were removed meanwhile. Start over once, from
        // nothing known, so that every folder and file is made again.
        OnDisk fresh;
        fresh.isMigrated = record.isMigrated;
        fresh.supersedesFormerFolder = record.supersedesFormerFolder;
        record = std::move(fresh);
        written = writeFolder(archive, folder, record);
    }
    removeOldDays(folder, archive.savedAt, record);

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
    onDisk_.insert_or_assign(name, std::move(record));
}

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

    bool result = true;
    for (auto& [day, dayReadings] : groupedByDay(archive.readings)) {
        const QString path = folder + QLatin1Char('/') + qs(day) + QStringLiteral(".json");
        const auto known = onDisk.days.find(day);
        std::vector<GlucoseReading> readings;
        if (known == onDisk.days.end()) {
            // Nothing known of this day in this run: a file there may hold readings this run
            // never loaded (its state file was unreadable). Keep them rather than replace a
            // whole day with the few hours a new feed brings.
            readings = adoptDayFile(day, path, dayReadings);
            if (auto extra = notCoveredBy(dayReadings, readings); !extra.empty())
                onDisk.adopted[day] = std::move(extra);
        } else if (const auto adopted = onDisk.adopted.find(day); adopted != onDisk.adopted.end()) {
            auto extra = notCoveredBy(dayReadings, adopted->second);
            readings = dayReadings;
            readings.insert(readings.end(), extra.begin(), extra.end());
            readings = stableSortedByDate(std::move(readings));
        } else {
            readings = std::move(dayReadings);
        }

        if (known != onDisk.days.end()) {
            const auto& recorded = known->second;
            if (readings == recorded || (readings.size() < recorded.size() && endsWith(recorded, readings)))
                continue;
        }
        if (writeDay(day, readings, path))
            onDisk.days.insert_or_assign(day, std::move(readings));
        else
            result = false;
    }

    HistoryStateFile state = HistoryStateFile::from(archive);
    if (!(onDisk.state && onDisk.state->hasSameContent(state))) {
        if (!writeState(state, folder + QStringLiteral("/state.json")))
            return false;
        onDisk.state = std::move(state);
    }
    return result;
}

std::vector<GlucoseReading> FileHistoryPersistence::adoptDayFile(const std::string& day, const QString& path,
                                                                 const std::vector<GlucoseReading>& readings)
{
    if (!QFileInfo::exists(path))
        return readings;
    const auto existing = readFile<HistoryDayFile>(path);
    if (!existing)
        return readings;
    auto extra = notCoveredBy(readings, existing->readings);
    if (extra.empty())
        return readings;
    qCInfo(lcHistory, "Keeping %zu readings of %s that the saved history lacks", extra.size(), day.c_str());
    std::vector<GlucoseReading> merged = readings;
    merged.insert(merged.end(), extra.begin(), extra.end());
    return stableSortedByDate(std::move(merged));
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

void FileHistoryPersistence::removeOldDays(const QString& folder, Date savedAt, OnDisk& onDisk)
{
    const std::string cutoff = dayName(savedAt - historyRetention);
    if (cutoff.empty())
        return;
    const QString cutoffName = qs(cutoff);
    bool removed = false;
    for (const QString& path : dayFileURLs(folder)) {
        const QString base = QFileInfo(path).fileName().left(10);
        if (base >= cutoffName)
            continue;
        removed = QFile::remove(path) || removed;
        onDisk.days.erase(base.toStdString());
        onDisk.adopted.erase(base.toStdString());
    }
    if (removed)
        AtomicFile::syncFolder(folder);
}

void FileHistoryPersistence::removeDirectory()
{
    {
        std::lock_guard lock(onDiskMutex_);
        onDisk_.clear();
    }
    QDir root(directory_);
    if (!root.exists())
        return;
    if (!root.removeRecursively())
        qCCritical(lcHistory, "Couldn’t remove glucose history: %s", "some files could not be deleted");
}

// MARK: - Loading

std::optional<HistoryArchive> FileHistoryPersistence::load(const std::optional<std::string>& patientID)
{
    if (auto archive = pendingArchive(patientID))
        return archive;
    std::optional<HistoryArchive> result;
    runAndWait([this, &result, &patientID] { result = readArchive(patientID); }, std::nullopt);
    return result;
}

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
        auto archive = readPerson(folderName(*patientID));
        if (!archive || archive->patient.id != *patientID)
            return std::nullopt;
        return archive;
    }
    for (const std::string& name : candidateFolderNames())
        if (auto archive = readPerson(name))
            return archive;
    return std::nullopt;
}

std::vector<std::string> FileHistoryPersistence::candidateFolderNames() const
{
    struct Candidate {
        std::string name;
        qint64 modified;
    };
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
        if (info.isDir() || !name.endsWith(QLatin1String(".json")) || name.size() <= 5)
            continue;
        candidates.push_back({name.left(name.size() - 5).toStdString(), modified(info)});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.modified > b.modified; });
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (auto& candidate : candidates)
        if (seen.insert(candidate.name).second)
            names.push_back(std::move(candidate.name));
    return names;
}

std::optional<HistoryArchive> FileHistoryPersistence::readPerson(const std::string& name)
{
    auto current = readFolder(join(layoutFolder(currentLayout), name));
    auto former = readFolder(join(layoutFolder(formerLayout), name));
    if (!current && !former)
        return readFile<HistoryArchive>(join(directory_, name + ".json"));

    OnDisk record = current ? current->record : OnDisk{};
    record.supersedesFormerFolder = former.has_value();
    {
        std::lock_guard lock(onDiskMutex_);
        onDisk_.insert_or_assign(name, std::move(record));
    }
    if (current && former)
        return merged(std::move(current->archive), std::move(former->archive));
    return current ? std::move(current->archive) : std::move(former->archive);
}

std::optional<FileHistoryPersistence::PersonHistory> FileHistoryPersistence::readFolder(const QString& folder) const
{
    auto state = readFile<HistoryStateFile>(folder + QStringLiteral("/state.json"));
    if (!state)
        return std::nullopt;
    PersonHistory person;
    person.record.state = state;
    std::vector<GlucoseReading> readings;
    for (const QString& path : dayFileURLs(folder)) {
        auto day = readFile<HistoryDayFile>(path);
        if (!day)
            continue;
        readings.insert(readings.end(), day->readings.begin(), day->readings.end());
        person.record.days.insert_or_assign(QFileInfo(path).fileName().left(10).toStdString(), std::move(day->readings));
    }
    person.archive = HistoryArchive{state->patient, stableSortedByDate(std::move(readings)), state->alertState,
                                    state->savedAt, state->serverClockOffset};
    return person;
}

HistoryArchive FileHistoryPersistence::merged(HistoryArchive current, HistoryArchive former)
{
    std::unordered_set<double> dates;
    dates.reserve(current.readings.size());
    for (const auto& reading : current.readings)
        dates.insert(reading.date);
    std::vector<GlucoseReading> readings = std::move(current.readings);
    for (const auto& reading : former.readings)
        if (!dates.contains(reading.date))
            readings.push_back(reading);
    HistoryArchive result = former.savedAt > current.savedAt ? std::move(former) : std::move(current);
    result.readings = stableSortedByDate(std::move(readings));
    return result;
}

} // namespace CorlaEngine
