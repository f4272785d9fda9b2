#pragma once

#include "CorlaDesign/Widgets/Widgets.h"

#include <QVBoxLayout>

namespace corla::widgets {

/// A notice row: a symbol beside a title, a message and an optional accessory (a button),
/// aligned at the top. Every text is the caller's, shown as plain text.
class InlineNotice final : public QWidget {
    Q_OBJECT
public:
    InlineNotice(Theme& theme, std::string symbol, const QString& title, const QString& message,
                 QWidget* accessory = nullptr, QWidget* parent = nullptr);

    void setContent(std::string symbol, const QString& title, const QString& message);
    QString title() const { return title_->text(); }
    QString message() const { return message_->text(); }
    const std::string& symbol() const { return symbol_->name(); }
    QWidget* accessory() const { return accessory_; }

private:
    SymbolView* symbol_;
    TextLabel* title_;
    TextLabel* message_;
    QWidget* accessory_;
};

/// A settings row's label: a title and, when given, a subtitle beneath it.
class RowLabel final : public QWidget {
    Q_OBJECT
public:
    RowLabel(Theme& theme, const QString& title, std::optional<QString> subtitle, QWidget* parent = nullptr);
    QString title() const { return title_->text(); }
    std::optional<QString> subtitle() const;

private:
    TextLabel* title_;
    TextLabel* subtitle_ = nullptr;
};

} // namespace corla::widgets
