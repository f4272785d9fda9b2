/*
 * Loads a JSON settings file into memory once and rewrites the whole file after each change. The
 * constructor sorts the entries: those fromJSON can convert go into values_, the rest stay as raw
 * JSON in unknown_. Reads are answered from values_ alone, while set and removeObject update both
 * maps and then call save, which merges them again through toJSON. A key must sit in only one of
 * the two. keepsChangesInMemory_, set during loading, turns save into a no-op.
 */
#include "CorlaEngine/Settings/JsonSettingsStorage.h"

#include "CorlaEngine/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <limits>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcSettings, "app.quarnel.brenlowe.Settings")

namespace CorlaEngine {

namespace {

const char* const blobKey = "base64";

// Picks the kind by JSON type, so 12 comes back as an integer and 12.0 as a double. No result
// means the entry fits no kind, and the constructor then keeps it in unknown_.
std::optional<SettingsValue> fromJSON(const nlohmann::json& json)
{
    switch (json.type()) {
    case nlohmann::json::value_t::boolean:
        return SettingsValue(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return SettingsValue(json.get<std::int64_t>());
    // The parser gives non-negative integers this type, so 12 arrives here and -12 in the case
    // above. Anything over 9223372036854775807 has no signed form and is refused rather than
    // wrapped.
    case nlohmann::json::value_t::number_unsigned: {
        const auto value = json.get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return SettingsValue(static_cast<std::int64_t>(value));
    }
    case nlohmann::json::value_t::number_float:
        return SettingsValue(json.get<double>());
    case nlohmann::json::value_t::string:
        return SettingsValue(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        std::vector<double> numbers;
        numbers.reserve(json.size());
        for (const auto& element : json) {
            if (!element.is_number())
                return std::nullopt;
            numbers.push_back(element.get<double>());
        }
        return SettingsValue(std::move(numbers));
    }
    case nlohmann::json::value_t::object: {
        const auto it = json.find(blobKey);
        // An object counts as a blob only with this single string member; {"base64": "...", "x":
        // 1} stays unknown, so its extra member isn't lost on the next save.
        if (json.size() != 1 || it == json.end() || !it->is_string())
            return std::nullopt;
        const auto& text = it->get_ref<const std::string&>();
        // Strict decoding: without the abort flag Qt skips invalid characters and would return
        // altered bytes.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return SettingsValue(*decoded);
    }
    default:
        return std::nullopt;
    }
}

nlohmann::json toJSON(const SettingsValue& value)
{
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QByteArray>) {
                return nlohmann::json{{blobKey, v.toBase64().toStdString()}};
            } else if constexpr (std::is_same_v<T, double>) {
                // JSON has no infinity or NaN; such a number is kept as null and reads as absent.
                return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json();
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                nlohmann::json array = nlohmann::json::array();
                // One null makes fromJSON refuse the whole array, so [1.0, NaN] is stored as [1.0,
                // null] and reads as absent after a restart.
                for (double x : v)
                    array.push_back(std::isfinite(x) ? nlohmann::json(x) : nlohmann::json());
                return array;
            } else {
                return nlohmann::json(v);
            }
        },
        value);
}

} // namespace

JsonSettingsStorage::JsonSettingsStorage(QString path) : path_(std::move(path))
{
    // Far above any real settings file (a few kilobytes).
    constexpr qint64 sizeLimit = 1024 * 1024;
    const auto bytes = AtomicFile::read(path_, sizeLimit);
    if (!bytes) {
        switch (bytes.error().kind) {
        case AtomicFile::ReadFailure::absent:
            return; // no file yet: every setting has its default
        case AtomicFile::ReadFailure::link:
            setAside("is a symbolic link");
            return;
        case AtomicFile::ReadFailure::tooLarge:
            setAside("is too large");
            return;
        case AtomicFile::ReadFailure::unreadable:
            qCWarning(lcSettings).noquote() << "The settings file cannot be read (" + bytes.error().reason
                    + "); defaults are used and changes are kept until the application quits, not saved";
            // Without this the next set would write a document built from empty maps over settings
            // that may still be intact.
            keepsChangesInMemory_ = true;
            return;
        }
    }
    // The final false turns parse exceptions off; bad input, an empty file included, gives a
    // discarded value instead.
    nlohmann::json document = nlohmann::json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        setAside("cannot be parsed");
        return;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (auto value = fromJSON(it.value()))
            values_.insert_or_assign(it.key(), std::move(*value));
        else
            unknown_[it.key()] = std::move(it.value());
    }
}

void JsonSettingsStorage::setAside(const char* why)
{
    qCWarning(lcSettings).noquote()
        << QStringLiteral("The settings file %1; it is set aside and defaults are used").arg(QLatin1String(why));
    // The entry itself moves, also a symbolic link, whose target stays as it is.
    const QByteArray native = QFile::encodeName(path_);
    const QByteArray aside = QFile::encodeName(path_ + QStringLiteral(".corrupt"));
    ::unlink(aside.constData());
    // If the move fails, the entry is deleted and no copy is kept.
    if (::rename(native.constData(), aside.constData()) != 0)
        ::unlink(native.constData());
}

QString JsonSettingsStorage::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quarnel Brenlowe/settings.json");
}

std::optional<SettingsValue> JsonSettingsStorage::object(const std::string& key) const
{
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void JsonSettingsStorage::set(std::optional<SettingsValue> value, const std::string& key)
{
    // Otherwise a set with no value would leave the old raw entry to be saved again.
    unknown_.erase(key);
    if (value)
        values_.insert_or_assign(key, std::move(*value));
    else
        values_.erase(key);
    save();
}

void JsonSettingsStorage::removeObject(const std::string& key)
{
    unknown_.erase(key);
    values_.erase(key);
    save();
}

void JsonSettingsStorage::save()
{
    if (keepsChangesInMemory_)
        return;
    // Starts from a copy of the raw entries, so they survive the rewrite, then lays the converted
    // values over them.
    nlohmann::json document = unknown_;
    for (const auto& [key, value] : values_)
        document[key] = toJSON(value);
    const std::string text = document.dump(2);
    if (auto made = AtomicFile::makePrivateFolders(QFileInfo(path_).absolutePath()); !made) {
        qCWarning(lcSettings) << "Couldn’t create the settings folder:" << made.error();
        return;
    }
    // A failed write is only logged; values_ keeps the change, and the next successful save writes
    // it along with the rest.
    if (auto written = AtomicFile::write(path_, QByteArray::fromStdString(text + "\n")); !written)
        qCWarning(lcSettings) << "Couldn’t save the settings:" << written.error();
}

} // namespace CorlaEngine
