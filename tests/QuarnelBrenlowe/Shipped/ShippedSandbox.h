#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace ShippedTests {

/// The whole test process in a home of its own, set up before Qt or D-Bus is touched: HOME and
/// every XDG folder in a temporary folder, a private session bus with a real gnome-keyring on
/// it (the system bus is the same private bus: no logind, no timedate there), and no sound
/// server until a test starts its own. The live environment the application builds then
/// reaches nothing of the machine.
class ShippedSandbox {
public:
    /// Made once, by the test program's main.
    static ShippedSandbox& shared();

    /// Empty when ready; otherwise why not.
    const QString& failure() const { return failure_; }
    QString path(const char* sub) const;
    QByteArray busAddress() const;
    /// Writes the application's settings file (its JSON, whole).
    void writeSettings(const QByteArray& json) const;

private:
    ShippedSandbox();
    QTemporaryDir root_;
    QString failure_;
};

} // namespace ShippedTests
