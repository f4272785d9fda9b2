/*
 * Loads a stored JSON body as a string for the wire tests; an unreadable file records a test
 * failure and comes back as empty text.
 */
#pragma once

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace WireFixtures {

// A JSON body from tests/LibreLinkUp/fixtures/wire/.
inline std::string body(const char* name)
{
    QFile file(QStringLiteral(QB_TEST_DATA_DIR "/fixtures/wire/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return file.readAll().toStdString();
}

} // namespace WireFixtures
