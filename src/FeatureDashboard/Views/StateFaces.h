#pragma once

#include "CorlaCore/CorlaError.h"
#include "CorlaCore/Date.h"
#include "FeatureDashboard/Model/DashboardRefresh.h"
#include "FeatureDashboard/Model/DashboardActions.h"
#include "CorlaDesign/Widgets/Widgets.h"

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace FeatureDashboard {

/// A scroll view that fills the window and centres its content: content shorter than the
/// window stands in its middle, taller content scrolls vertically.
class FullWindowScroll final : public QScrollArea {
    Q_OBJECT
public:
    explicit FullWindowScroll(QWidget* content, QWidget* parent = nullptr);
    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

/// A glyph, a title, a message, an optional note and a row of actions, centred in a column
/// at most 440 points wide that sits a little above the window's centre.
class CenteredState final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumColumnWidth = 440;
    static constexpr int padding = 32;
    static constexpr int extraBottomPadding = 48;

    CenteredState(corla::widgets::Theme& theme, const QString& title, const QString& message,
                  std::optional<QString> note, QWidget* glyph, std::vector<QWidget*> actions,
                  QWidget* parent = nullptr);

    QString title() const { return title_->text(); }
    QString message() const { return message_->text(); }
    /// None when no note is shown.
    std::optional<QString> note() const;
    const std::vector<QWidget*>& actions() const { return actions_; }

private:
    corla::widgets::TextLabel* title_;
    corla::widgets::TextLabel* message_;
    corla::widgets::TextLabel* note_ = nullptr;
    std::vector<QWidget*> actions_;
};

/// The face while the first sign-in and fetch run.
class ConnectingView final : public QWidget {
    Q_OBJECT
public:
    static const QString title;
    static const QString message;

    explicit ConnectingView(corla::widgets::Theme& theme, QWidget* parent = nullptr);
    CenteredState& state() const { return *state_; }

private:
    CenteredState* state_;
};

/// The face of an error that keeps the dashboard from showing readings: what went wrong,
/// what to do, when it tries again, and the buttons that recover.
class FailureView final : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        corla::CorlaError error;
        /// The store's end of a rate limit, if any.
        std::optional<corla::Date> rateLimitedUntil;
        corla::Date now = 0;
        RefreshAvailability retry;
    };

    FailureView(corla::widgets::Theme& theme, Inputs inputs, DashboardActions actions, std::function<void()> refresh,
                QWidget* parent = nullptr);

    static QString title(const corla::CorlaError& error);
    static std::string_view symbol(const corla::CorlaError& error);
    /// The message: when sign-ins resume for a standing rate limit, else the error's advice.
    static QString message(const Inputs& inputs, const corla::RenderContext& context);
    /// The note of a queued retry at least 5 seconds away.
    static std::optional<QString> note(const Inputs& inputs, const corla::RenderContext& context);

    CenteredState& state() const { return *state_; }
    /// The buttons, in order ("Settings…" first when present).
    std::vector<corla::widgets::ChromeButton*> buttons() const;

private:
    CenteredState* state_;
};

/// The face while no one is signed in: what the application does, signing in and demo data.
class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    static const QString title;
    static const QString subtitle;

    WelcomeView(corla::widgets::Theme& theme, DashboardActions actions, QImage applicationIcon = {},
                QWidget* parent = nullptr);

    corla::widgets::ChromeButton& signInButton() const { return *signIn_; }
    corla::widgets::ChromeButton& demoButton() const { return *demo_; }

private:
    corla::widgets::ChromeButton* signIn_;
    corla::widgets::ChromeButton* demo_;
};

} // namespace FeatureDashboard
