#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace QuarnelBrenlowe {

// Says plainly that a window the application wanted to open is not part of this version,
// that the application keeps running, and offers About and Quit, so a person who started the
// application is never left without a way to reach it.
class UnavailableWindowNotice final : public QWidget {
    Q_OBJECT
public:
    UnavailableWindowNotice(const QString& windowTitle, std::function<void()> showAbout, std::function<void()> quit,
                            QWidget* parent = nullptr);

    // "the onboarding window" → a title for the notice's text.
    static QString titleFor(const QString& windowID);
};

} // namespace QuarnelBrenlowe
