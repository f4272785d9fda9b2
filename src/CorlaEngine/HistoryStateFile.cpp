/*
 * Converts two records of a person's history to and from JSON text: a small state record without
 * readings, and the full archive with them. Encoding builds one document from the fields; a number
 * that JSON cannot hold stops it. Decoding parses the text, checks the format and only then reads
 * the members, with the helpers throwing at the first bad one. Both kinds of thrown failure are
 * caught at the edge, and callers get them as the error of a std::expected.
 */
#include "CorlaEngine/HistoryStateFile.h"

#include "CorlaCore/Hashing.h"
#include "CorlaEngine/HistoryCoding.h"
#include "CorlaEngine/HistoryRow.h"

namespace CorlaEngine {

using namespace HistoryCoding;

namespace {

AlertState alertStateFromJSON(const nlohmann::json& document)
{
    const auto* alerts = optional(document, "alerts");
    if (!alerts)
        return {};
    auto state = AlertState::fromJSON(*alerts, corla::JSONDateForm::secondsSince1970);
    // AlertState reports a failure by value. Throwing it here lets bad alerts leave both decoders
    // by the same catch as any other bad member, so this must be called inside their try blocks.
    if (!state)
        throw DecodeFailure{"dataCorrupted: " + state.error().inside("alerts").message()};
    return std::move(*state);
}

} // namespace

HistoryStateFile HistoryStateFile::from(const HistoryArchive& archive)
{
    // Filled by position, so the order must follow the struct's field order. The readings are left
    // behind.
    return {archive.patient, archive.alertState, archive.savedAt, archive.serverClockOffset};
}

bool HistoryStateFile::hasSameContent(const HistoryStateFile& other) const
{
    // Two files saved at 100 and 160 with all else equal match here, while operator== tells them
    // apart.
    return patient == other.patient && alertState == other.alertState && serverClockOffset == other.serverClockOffset;
}

std::expected<std::string, std::string> HistoryStateFile::encoded() const
{
    try {
        // The brace list becomes a JSON object because each element is a pair that starts with a
        // string.
        nlohmann::json document = {
            {"alerts", alertState.toJSON(corla::JSONDateForm::secondsSince1970)},
            {"format", formatIdentifier},
            {"patient", patientJSON(patient)},
            {"savedAt", finite(savedAt, "savedAt")},
            {"version", currentVersion},
        };
        // An unknown offset leaves the key out, and decoded then leaves the field empty.
        if (serverClockOffset)
            document["clockOffset"] = finite(*serverClockOffset, "clockOffset");
        // Stays inside the try, as encode can throw EncodeFailure too.
        return encode(document);
    } catch (const EncodeFailure& failure) {
        return std::unexpected(failure.description);
    }
}

std::expected<HistoryStateFile, HistoryReadError> HistoryStateFile::decoded(std::string_view text)
{
    auto document = parseObject(text);
    if (!document)
        return std::unexpected(document.error());
    // Comes before any member is read, so that a document of another format is reported as that
    // and not as one with a missing key.
    if (auto checked = checkFormat(*document, acceptedFormats); !checked)
        return std::unexpected(checked.error());
    try {
        HistoryStateFile file;
        file.savedAt = number(required(*document, "savedAt", ""), "savedAt");
        file.patient = patientFromJSON(required(*document, "patient", ""), "patient");
        file.alertState = alertStateFromJSON(*document);
        if (const auto* offset = optional(*document, "clockOffset"); offset && offset->is_number())
            file.serverClockOffset = offset->get<double>();
        return file;
    } catch (const DecodeFailure& failure) {
        return std::unexpected(HistoryDecodingError{failure.description});
    }
}

std::expected<std::string, std::string> HistoryArchive::encoded() const
{
    try {
        // Made an array explicitly: a default JSON value is null, which decoded would refuse for
        // an archive without readings.
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& reading : readings)
            rows.push_back(HistoryRow{reading}.toJSON());
        const nlohmann::json document = {
            {"alerts", alertState.toJSON(corla::JSONDateForm::secondsSince1970)},
            {"format", formatIdentifier},
            {"patient", patientJSON(patient)},
            {"readings", std::move(rows)},
            {"savedAt", finite(savedAt, "savedAt")},
            {"version", currentVersion},
        };
        return encode(document);
    } catch (const EncodeFailure& failure) {
        return std::unexpected(failure.description);
    }
}

std::expected<HistoryArchive, HistoryReadError> HistoryArchive::decoded(std::string_view text)
{
    auto document = parseObject(text);
    if (!document)
        return std::unexpected(document.error());
    if (auto checked = checkFormat(*document, acceptedFormats); !checked)
        return std::unexpected(checked.error());
    try {
        HistoryArchive archive;
        archive.savedAt = number(required(*document, "savedAt", ""), "savedAt");
        archive.patient = patientFromJSON(required(*document, "patient", ""), "patient");
        const auto& rows = array(required(*document, "readings", ""), "readings");
        archive.readings.reserve(rows.size());
        // The index goes into the key path, so a fault in the third row is reported under
        // readings[2]. One bad row fails the whole archive; none is skipped.
        for (std::size_t i = 0; i < rows.size(); ++i)
            archive.readings.push_back(HistoryRow::fromJSON(rows[i], "readings[" + std::to_string(i) + "]").reading);
        archive.alertState = alertStateFromJSON(*document);
        return archive;
    } catch (const DecodeFailure& failure) {
        return std::unexpected(HistoryDecodingError{failure.description});
    }
}

std::size_t hashValue(const HistoryArchive& archive)
{
    // Folds in the readings in their stored order, and also the save time, so archives that differ
    // only in savedAt can hash differently.
    std::size_t seed = std::hash<corla::Patient>{}(archive.patient);
    for (const auto& reading : archive.readings)
        corla::hashCombine(seed, std::hash<corla::GlucoseReading>{}(reading));
    corla::hashCombine(seed, hashValue(archive.alertState));
    corla::hashCombine(seed, corla::hashDouble(archive.savedAt));
    corla::hashCombine(seed, corla::hashOptional(archive.serverClockOffset, corla::hashDouble));
    return seed;
}

} // namespace CorlaEngine
