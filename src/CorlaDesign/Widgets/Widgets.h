#pragma once

#include "CorlaDesign/Widgets/Theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

class QMenuBar;

// The small widgets the sign-in form and the onboarding window are built from. Each one
// follows the window's Theme and repaints when it changes. Every text they show is plain
// text: names, addresses and server words never become markup or keyboard mnemonics.
namespace corla::widgets {

/// `text` for a button or check box label, with '&' kept as a character, not a mnemonic.
QString literalButtonText(const QString& text);

/// Takes `widget` out of view at once and deletes it once control is back in the event
/// loop: a widget may be replaced from inside its own click.
void dispose(QWidget* widget);

/// Applies the theme's colours to `root` and every widget under it that draws with the
/// palette (text fields, check boxes, radio buttons, pickers).
void applyPalette(QWidget& root, const Theme& theme);

/// Keeps `bar` and every menu under it (those added later and their submenus too) in the
/// theme's colours, now and after every change of the theme. A menu opens in a window of
/// its own, which takes no palette from the window it belongs to.
void followThemeInMenus(QMenuBar& bar, Theme& theme);

/// The colour roles the widgets below paint text and symbols in.
enum class Ink { primary, secondary, tertiary, accent };
QColor inkColor(Ink ink, const Theme& theme);

/// A label of plain text in a text style.
class TextLabel final : public QLabel {
    Q_OBJECT
public:
    TextLabel(Theme& theme, const QString& text, corla::TextStyle style, Ink ink = Ink::primary,
              std::optional<corla::FontWeight> weight = std::nullopt, QWidget* parent = nullptr);
    void setInk(Ink ink);

private:
    void restyle();
    Theme& theme_;
    Ink ink_;
};

/// A named symbol drawn at `glyphSize` points, centred in a frame of `frame` points.
class SymbolView final : public QWidget {
    Q_OBJECT
public:
    SymbolView(Theme& theme, std::string name, double glyphSize, QSizeF frame, Ink ink = Ink::accent,
               QWidget* parent = nullptr);
    void setName(std::string name);
    void setInk(Ink ink);
    const std::string& name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
    std::string name_;
    double glyphSize_;
    QSizeF frame_;
    Ink ink_;
};

/// A card surface (fill, border, the dark scheme's lift) around a layout of its own. With
/// `setSelected`, a 2 pt border in the tint colour lies over its edge.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    CardFrame(Theme& theme, double cornerRadius, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    Theme& theme() const { return theme_; }

private:
    Theme& theme_;
    double cornerRadius_;
    bool selected_ = false;
};

/// A push button drawn as the design draws buttons: bordered, bordered prominent (tinted
/// with the accent fill) or a link.
class ChromeButton final : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { bordered, prominent, link };
    enum class Size { regular, large };

    ChromeButton(Theme& theme, const QString& title, Kind kind, Size size = Size::regular, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return title_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Theme& theme_;
    bool keyboardFocus_ = false;
    QString title_;
    Kind kind_;
    Size size_;
};

/// A small circular progress indicator; it turns while shown, unless stopped for a still
/// picture.
class ProgressSpinner final : public QWidget {
    Q_OBJECT
public:
    ProgressSpinner(Theme& theme, const QString& accessibleName, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Theme& theme_;
    QTimer timer_;
    int phase_ = 0;
};

/// A text field that takes Return itself: it reports it and keeps the key from reaching
/// the window's default action, so a field decides what Return means.
class FieldEdit final : public QLineEdit {
    Q_OBJECT
public:
    FieldEdit(Theme& theme, bool large, QWidget* parent = nullptr);

signals:
    void returnKey();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();
    Theme& theme_;
    bool large_;
};

/// A pop-up picker drawn like the text fields: a rounded field with the chosen title and
/// an up-down chevron; the list that opens is the desktop's, in the theme's colours.
class PickerBox final : public QComboBox {
    Q_OBJECT
public:
    explicit PickerBox(Theme& theme, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restylePopup();
    Theme& theme_;
};

/// A thin line between two parts of a card.
class Divider final : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Theme& theme, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Theme& theme_;
};

} // namespace corla::widgets
