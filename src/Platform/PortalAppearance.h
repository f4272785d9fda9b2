#pragma once

#include "Platform/Appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>


namespace Platform {

/// The desktop's appearance as the XDG desktop portal reports it: the settings
/// `color-scheme` and `contrast` of the `org.freedesktop.appearance` namespace, read once
/// at start and then followed through `SettingChanged`. The portal has no settings for
/// Reduce Motion and Reduce Transparency; they stay as set here (off by default).
///
/// Without a portal, or with values the portal should not send, the appearance stays light
/// with standard contrast.
class PortalAppearanceSource final : public AppearanceSource {
    Q_OBJECT
public:
    static constexpr const char* defaultService = "org.freedesktop.portal.Desktop";

    explicit PortalAppearanceSource(QDBusConnection bus, QObject* parent = nullptr,
                                    QString service = QString::fromLatin1(defaultService));
    ~PortalAppearanceSource() override;

    AppearanceSettings current() const override { return settings_; }

    void setReduceMotion(bool on);
    void setReduceTransparency(bool on);

    /// Reads both settings again; the answers arrive later, as `changed`.
    void refresh();

    /// True once the answers of the last `refresh` (or the start) have all arrived, whether
    /// the portal gave the settings or not: a window can wait for it so that it does not
    /// show in the wrong scheme for a moment.
    bool hasReadSettings() const { return pendingReads_ == 0; }

signals:
    void settingsRead();

private slots:
    void onSettingChanged(const QDBusMessage& message);

private:
    void read(const QString& key, bool useReadOne);
    void readFinished();
    void apply(const QString& key, const QVariant& value);
    void update(AppearanceSettings next);

    QDBusConnection bus_;
    QString service_;
    AppearanceSettings settings_;
    int pendingReads_ = 0;
};

} // namespace Platform
