#pragma once

#include "FeatureSettings/WidgetKit.h"
#include "FeatureSettings/Onboarding/OnboardingStep.h"

#include <QImage>

namespace FeatureSettings {

/// The application icon drawn at a fixed size with smooth scaling (or the drawn stand-in
/// when there is no icon).
class AppIconView final : public QWidget {
    Q_OBJECT
public:
    AppIconView(Theme& theme, QImage icon, double side, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
    QImage icon_;
    double side_;
};

/// A large symbol used as a step header's picture: 52 pt, accent colour, 64 high.
class StepSymbol final : public QWidget {
    Q_OBJECT
public:
    StepSymbol(Theme& theme, std::string name, QWidget* parent = nullptr);
    const std::string& name() const { return symbol_->name(); }

private:
    SymbolView* symbol_;
};

/// A step's header: a picture, a title and a subtitle, centred, at most 460 wide. The
/// texts are shown verbatim; the picture is hidden from assistive technologies.
class StepHeader final : public QWidget {
    Q_OBJECT
public:
    StepHeader(Theme& theme, const QString& title, const QString& subtitle, QWidget* picture,
               QWidget* parent = nullptr);
    QString title() const { return title_->text(); }
    QString subtitle() const { return subtitle_->text(); }
    void setSubtitle(const QString& subtitle) { subtitle_->setText(subtitle); }
    QWidget* picture() const { return picture_; }
    /// Gives the focus to the title, so a screen reader reads the step from its heading.
    void focusTitle() { title_->setFocus(Qt::OtherFocusReason); }

private:
    QWidget* picture_;
    TextLabel* title_;
    TextLabel* subtitle_;
};

/// A symbol beside a title and a message; read as one element.
class FeatureRow final : public QWidget {
    Q_OBJECT
public:
    FeatureRow(Theme& theme, std::string symbol, const QString& title, const QString& message,
               QWidget* parent = nullptr);
    QString title() const { return title_->text(); }
    QString message() const { return message_->text(); }

private:
    TextLabel* title_;
    TextLabel* message_;
};

/// Five dots, the current step's strong; spoken as "Step n of 5". Takes no clicks.
class StepDots final : public QWidget {
    Q_OBJECT
public:
    StepDots(Theme& theme, OnboardingStep current, QWidget* parent = nullptr);
    void setCurrent(OnboardingStep current);
    OnboardingStep current() const { return current_; }
    static QString spokenLabel(OnboardingStep current);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
    OnboardingStep current_;
};

/// A column of widgets centred in the step area with the given side margins and spacing.
QWidget* centredColumn(std::initializer_list<QWidget*> items, int spacing, int sideMargin);

} // namespace FeatureSettings
