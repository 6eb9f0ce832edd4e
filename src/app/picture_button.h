// The large buttons at the top of the main window: a picture the program paints itself (a
// round icon with a glyph, the caption beside it), a brighter one under the mouse.
#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include "forms/pictures.h"

namespace qv::app {

class PictureButton : public QAbstractButton {
    Q_OBJECT
  public:
    using Glyph = picture::Glyph;

    PictureButton(const QString& caption, Glyph glyph, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {208, 75}; }
    Glyph glyph() const { return glyph_; }
    // The picture at the button's present size; `hover` gives the one under the mouse.
    QPixmap picture(bool hover) const;
    bool hovered() const { return hovered_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Glyph glyph_;
    bool hovered_ = false;
    mutable QPixmap cache_[2];  // normal, hover; painted again after a resize
    mutable QString cachedCaption_[2];
};

// Paints one picture of `size` device-independent pixels.
QPixmap paintPicture(QSize size, qreal devicePixelRatio, const QString& caption,
                     PictureButton::Glyph glyph, bool hover, bool pressed = false);

}  // namespace qv::app
