/*
 * Converts the state file and the whole archive to and from JSON, and hashes an archive. Both
 * documents write the patient, the alerts and the save time through the same helpers; the archive
 * adds the readings, while the state file adds the clock offset when there is one. Decoding goes
 * through decodeDocument with each type's own accepted formats, and the callbacks fill a fresh
 * object field by field.
 */
#include "CorlaEngine/History/HistoryStateFile.h"

#include "CorlaCore/Hashing.h"
#include "CorlaEngine/History/HistoryCoding.h"

namespace CorlaEngine {

using namespace HistoryCoding;

namespace {

// Without alerts the state is a default one, so their absence is no error; alerts that are present
// but malformed fail the whole document.
AlertState alertStateFromJSON(const nlohmann::json& document)
{
    const auto* alerts = optional(document, "alerts");
    if (!alerts)
        return {};
    auto state = AlertState::fromJSON(*alerts, corla::JSONDateForm::secondsSince1970);
    if (!state)
        throw DecodeFailure{"dataCorrupted: " + state.error().inside("alerts").message()};
    return std::move(*state);
}

} // namespace

HistoryStateFile HistoryStateFile::from(const HistoryArchive& archive)
{
    return {archive.patient, archive.alertState, archive.savedAt, archive.serverClockOffset};
}

bool HistoryStateFile::hasSameContent(const HistoryStateFile& other) const
{
    // The save time is left out, so two states that differ only in when they were saved count as
    // the same.
    return patient == other.patient && alertState == other.alertState && serverClockOffset == other.serverClockOffset;
}

std::expected<std::string, std::string> HistoryStateFile::encoded() const
{
    return encodeDocument([this] {
        nlohmann::json document = {
            {"alerts", alertState.toJSON(corla::JSONDateForm::secondsSince1970)},
            {"format", formatIdentifier},
            {"patient", patientJSON(patient)},
            {"savedAt", finite(savedAt, "savedAt")},
            {"version", currentVersion},
        };
        // With no offset the key is omitted rather than written as null.
        if (serverClockOffset)
            document["clockOffset"] = finite(*serverClockOffset, "clockOffset");
        return document;
    });
}

std::expected<HistoryStateFile, HistoryReadError> HistoryStateFile::decoded(std::string_view text)
{
    return decodeDocument<HistoryStateFile>(text, acceptedFormats, [](const nlohmann::json& document) {
        HistoryStateFile file;
        file.savedAt = number(required(document, "savedAt", ""), "savedAt");
        file.patient = patientFromJSON(required(document, "patient", ""), "patient");
        file.alertState = alertStateFromJSON(document);
        // Unlike the required keys, an offset of the wrong type is passed over and leaves the
        // field at its default.
        if (const auto* offset = optional(document, "clockOffset"); offset && offset->is_number())
            file.serverClockOffset = offset->get<double>();
        return file;
    });
}

std::expected<std::string, std::string> HistoryArchive::encoded() const
{
    return encodeDocument([this] {
        return nlohmann::json{
            {"alerts", alertState.toJSON(corla::JSONDateForm::secondsSince1970)},
            {"format", formatIdentifier},
            {"patient", patientJSON(patient)},
            {"readings", rowsJSON(readings)},
            {"savedAt", finite(savedAt, "savedAt")},
            {"version", currentVersion},
        };
    });
}

std::expected<HistoryArchive, HistoryReadError> HistoryArchive::decoded(std::string_view text)
{
    return decodeDocument<HistoryArchive>(text, acceptedFormats, [](const nlohmann::json& document) {
        // The order of the reads decides which error is reported when several fields are bad. The
        // clock offset is not read, as encoded does not write it.
        HistoryArchive archive;
        archive.savedAt = number(required(document, "savedAt", ""), "savedAt");
        archive.patient = patientFromJSON(required(document, "patient", ""), "patient");
        archive.readings = readingRows(document, "readings");
        archive.alertState = alertStateFromJSON(document);
        return archive;
    });
}

std::size_t hashValue(const HistoryArchive& archive)
{
    std::size_t seed = std::hash<corla::Patient>{}(archive.patient);
    // Each reading is hashed, so the cost grows with the length of the history.
    for (const auto& reading : archive.readings)
        corla::hashCombine(seed, std::hash<corla::GlucoseReading>{}(reading));
    corla::hashCombine(seed, hashValue(archive.alertState));
    corla::hashCombine(seed, corla::hashDouble(archive.savedAt));
    corla::hashCombine(seed, corla::hashOptional(archive.serverClockOffset, corla::hashDouble));
    return seed;
}

} // namespace CorlaEngine
