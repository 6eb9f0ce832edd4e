/*
 * Carries text between the program's GBK strings and Qt's Unicode widgets. Each class holds its
 * widget through a QPointer, which turns null once the widget is destroyed; after that, reads give
 * an empty string and writes do nothing.
 */
#include "app/text_controls.h"

#include <QTextCursor>

#include "app/gbk_qstring.h"

namespace qv::app {

std::string LineEditText::text() const {
    return edit_ ? toGbk(edit_->text()) : std::string();
}

void LineEditText::setText(std::string_view text) {
    if (edit_) edit_->setText(fromGbk(text));
}

void LineEditText::append(std::string_view text) {
    if (edit_) edit_->setText(edit_->text() + fromGbk(text));
}

std::string LabelText::text() const {
    return label_ ? toGbk(label_->text()) : std::string();
}

void LabelText::setText(std::string_view text) {
    if (label_) label_->setText(fromGbk(text));
}

void LabelText::append(std::string_view text) {
    if (label_) label_->setText(label_->text() + fromGbk(text));
}

std::string MultiLineText::text() const {
    if (!edit_) return {};
    QString plain = edit_->toPlainText();
    // Qt parts the paragraphs with \n alone, so a\nb leaves here as a\r\nb.
    plain.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return toGbk(plain);
}

void MultiLineText::setText(std::string_view text) {
    if (edit_) edit_->setPlainText(fromGbk(text));
}

void MultiLineText::append(std::string_view text) {
    if (!edit_) return;
    // A fresh cursor has no selection, so the insertion replaces nothing the user has marked.
    QTextCursor cursor(edit_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(fromGbk(text));
    edit_->setTextCursor(cursor);
    edit_->ensureCursorVisible();
}

}  // namespace qv::app
