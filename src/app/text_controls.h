// TextControl over the Qt widgets that stand for the window's edit boxes and labels.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "session/ports.h"

namespace qv::app {

class LineEditText : public TextControl {
  public:
    explicit LineEditText(QLineEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(std::string_view text) override;
    void append(std::string_view text) override;

  private:
    QPointer<QLineEdit> edit_;
};

class LabelText : public TextControl {
  public:
    explicit LabelText(QLabel* label) : label_(label) {}
    std::string text() const override;
    void setText(std::string_view text) override;
    void append(std::string_view text) override;

  private:
    QPointer<QLabel> label_;
};

// The multi-line statistics box. Its text reads with "\r\n" line ends, as the commands
// write them; the box itself keeps paragraphs.
class MultiLineText : public TextControl {
  public:
    explicit MultiLineText(QPlainTextEdit* edit) : edit_(edit) {}
    std::string text() const override;
    void setText(std::string_view text) override;
    // The text goes at the very end, with no line break of its own, and the caret follows
    // it into view.
    void append(std::string_view text) override;

  private:
    QPointer<QPlainTextEdit> edit_;
};

}  // namespace qv::app
