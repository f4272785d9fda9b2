/*
 * Lays out two small text rows from themed labels: a notice with a symbol and an optional
 * accessory, and a settings label with an optional subtitle.
 */
#include "CorlaDesign/Widgets/InlineNotice.h"

#include <QHBoxLayout>

namespace corla::widgets {

InlineNotice::InlineNotice(Theme& theme, std::string symbol, const QString& title, const QString& message,
                           QWidget* accessory, QWidget* parent)
    : QWidget(parent)
    , symbol_(new SymbolView(theme, std::move(symbol), 17, QSizeF(24, 20), Ink::secondary))
    , title_(new TextLabel(theme, title, corla::TextStyle::body, Ink::primary, corla::FontWeight::semibold))
    , message_(new TextLabel(theme, message, corla::TextStyle::body, Ink::secondary))
    , accessory_(accessory)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(static_cast<int>(corla::Corla::Spacing::s));
    row->addWidget(symbol_, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(corla::Corla::Spacing::xs));
    title_->setWordWrap(true);
    message_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(message_);
    if (accessory_ != nullptr) {
        // Aligned left, the accessory keeps its own width instead of stretching across the column.
        column->addWidget(accessory_, 0, Qt::AlignLeft);
    }
    // Adding the column to the row makes this widget the parent, and so the owner, of the labels
    // and the accessory. The stretch of 1 gives the text all spare width beside the fixed symbol.
    row->addLayout(column, 1);
    symbol_->setAccessibleName(QString());
}

// Replaces the contents in place; the accessory stays as it was given to the constructor.
void InlineNotice::setContent(std::string symbol, const QString& title, const QString& message)
{
    symbol_->setName(std::move(symbol));
    title_->setText(title);
    message_->setText(message);
}

RowLabel::RowLabel(Theme& theme, const QString& title, std::optional<QString> subtitle, QWidget* parent)
    : QWidget(parent), title_(new TextLabel(theme, title, corla::TextStyle::body))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(corla::Corla::Spacing::xxs));
    column->addWidget(title_);
    if (subtitle) {
        subtitle_ = new TextLabel(theme, *subtitle, corla::TextStyle::callout, Ink::secondary);
        subtitle_->setWordWrap(true);
        column->addWidget(subtitle_);
    }
}

// Tells "none given" from "given but empty": an empty string still makes a label, and comes back
// as an empty string.
std::optional<QString> RowLabel::subtitle() const
{
    if (subtitle_ == nullptr) {
        return std::nullopt;
    }
    return subtitle_->text();
}

} // namespace corla::widgets
