#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TestSupport {

/// A real folder for tests that use files; removed with everything in it afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace TestSupport
