#include "app/picture_button.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>

#include "app/fonts.h"

namespace qv::app {

namespace {

struct Palette {
    QColor top, bottom, border, circleTop, circleBottom, caption;
    qreal borderWidth;
};

// One blue family; the hover picture is lighter with a stronger edge, the pressed one darker.
Palette paletteFor(bool hover, bool pressed) {
    if (pressed)
        return {QColor(0xCF, 0xE1, 0xF8),
                QColor(0xE6, 0xF0, 0xFC),
                QColor(0x2F, 0x66, 0xB0),
                QColor(0x3F, 0x7D, 0xD0),
                QColor(0x24, 0x55, 0xA0),
                QColor(0x0F, 0x2F, 0x5E),
                1.5};
    if (hover)
        return {QColor(0xF2, 0xF8, 0xFF),
                QColor(0xBF, 0xD8, 0xF7),
                QColor(0x2F, 0x6F, 0xC8),
                QColor(0x6C, 0xAE, 0xF6),
                QColor(0x33, 0x72, 0xD0),
                QColor(0x0E, 0x30, 0x62),
                2.0};
    return {QColor(0xF7, 0xFA, 0xFE),
            QColor(0xE0, 0xEB, 0xF8),
            QColor(0xA6, 0xC0, 0xE2),
            QColor(0x57, 0x96, 0xE2),
            QColor(0x2C, 0x63, 0xB8),
            QColor(0x1D, 0x3E, 0x70),
            1.0};
}

// Glyph strokes in a square of half-size 1 around the origin.
void drawGlyph(QPainter& p, PictureButton::Glyph glyph, qreal strokeWidth) {
    QPen pen(Qt::white, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
        case PictureButton::Glyph::Import: {  // an arrow down into a tray
            const QPointF tray[] = {{-0.9, 0.25}, {-0.9, 0.85}, {0.9, 0.85}, {0.9, 0.25}};
            p.drawPolyline(tray, 4);
            p.drawLine(QPointF(0, -0.95), QPointF(0, 0.4));
            const QPointF head[] = {{-0.45, -0.05}, {0, 0.4}, {0.45, -0.05}};
            p.drawPolyline(head, 3);
            break;
        }
        case PictureButton::Glyph::Divide: {  // two students, each going to a class
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            for (const qreal x : {-0.48, 0.48}) {
                p.drawEllipse(QPointF(x, -0.42), 0.3, 0.3);
                QPainterPath body;
                body.moveTo(x - 0.45, 0.82);
                body.cubicTo(x - 0.45, 0.05, x + 0.45, 0.05, x + 0.45, 0.82);
                body.closeSubpath();
                p.drawPath(body);
            }
            break;
        }
        case PictureButton::Glyph::View: {  // a magnifier
            p.drawEllipse(QPointF(-0.22, -0.22), 0.56, 0.56);
            pen.setWidthF(strokeWidth * 1.5);
            p.setPen(pen);
            p.drawLine(QPointF(0.2, 0.2), QPointF(0.82, 0.82));
            break;
        }
        case PictureButton::Glyph::Export: {  // an arrow leaving a sheet to the right
            const QPointF sheet[] = {{0.3, -0.3},   {0.3, -0.85}, {-0.85, -0.85},
                                     {-0.85, 0.85}, {0.3, 0.85},  {0.3, 0.3}};
            p.drawPolyline(sheet, 6);
            p.drawLine(QPointF(-0.3, 0), QPointF(0.95, 0));
            const QPointF head[] = {{0.58, -0.37}, {0.95, 0}, {0.58, 0.37}};
            p.drawPolyline(head, 3);
            break;
        }
        case PictureButton::Glyph::Report: {  // three bars of a chart on a base line
            p.drawLine(QPointF(-0.9, 0.85), QPointF(0.9, 0.85));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(-0.7, 0.05, 0.34, 0.7));
            p.drawRect(QRectF(-0.17, -0.75, 0.34, 1.5));
            p.drawRect(QRectF(0.36, -0.35, 0.34, 1.1));
            break;
        }
    }
}

}  // namespace

QPixmap paintPicture(QSize size, qreal devicePixelRatio, const QString& caption,
                     PictureButton::Glyph glyph, bool hover, bool pressed) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    if (size.isEmpty()) return pixmap;

    const Palette pal = paletteFor(hover, pressed);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The card, inset so that neighbouring buttons that overlap by a few pixels stay apart.
    const QRectF card = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(3.5, 3.5, -3.5, -4.5);
    if (card.width() <= 4 || card.height() <= 4) return pixmap;
    const qreal radius = std::min<qreal>(10, card.height() * 0.16);

    QPainterPath shadow;
    shadow.addRoundedRect(card.translated(0, 1.5), radius, radius);
    p.fillPath(shadow, QColor(0x1E, 0x3C, 0x6E, 45));

    QPainterPath body;
    body.addRoundedRect(card, radius, radius);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, pal.top);
    fill.setColorAt(1, pal.bottom);
    p.fillPath(body, fill);
    p.setPen(QPen(pal.border, pal.borderWidth));
    p.drawPath(body);

    // The round icon at the left.
    const qreal d = std::max<qreal>(4, std::min(card.height() - 12, card.width() * 0.32));
    const QPointF centre(card.left() + 8 + d / 2, card.center().y() + (pressed ? 1 : 0));
    QLinearGradient disc(centre - QPointF(0, d / 2), centre + QPointF(0, d / 2));
    disc.setColorAt(0, pal.circleTop);
    disc.setColorAt(1, pal.circleBottom);
    p.setPen(QPen(QColor(255, 255, 255, 220), std::max<qreal>(1, d * 0.04)));
    p.setBrush(disc);
    p.drawEllipse(centre, d / 2, d / 2);

    p.save();
    p.translate(centre);
    const qreal half = d * 0.27;
    p.scale(half, half);
    drawGlyph(p, glyph, std::max<qreal>(1.6, d * 0.075) / half);
    p.restore();

    // The caption at the right, as large as fits.
    const qreal textLeft = centre.x() + d / 2 + 9;
    const QRectF textBox(textLeft, card.top(), std::max<qreal>(0, card.right() - 7 - textLeft),
                         card.height());
    int px = std::max(9, static_cast<int>(std::lround(card.height() * 0.29)));
    QFont font = chinesePixelFont(px, true);
    while (px > 9 && QFontMetricsF(font).horizontalAdvance(caption) > textBox.width()) {
        font = chinesePixelFont(--px, true);
    }
    p.setFont(font);
    p.setPen(pal.caption);
    p.drawText(textBox.translated(0, pressed ? 1 : 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    return pixmap;
}

PictureButton::PictureButton(const QString& caption, Glyph glyph, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    resize(sizeHint());
}

QPixmap PictureButton::picture(bool hover) const {
    QPixmap& cached = cache_[hover ? 1 : 0];
    const qreal dpr = devicePixelRatioF();
    if (cached.isNull() || cached.deviceIndependentSize().toSize() != size() ||
        cached.devicePixelRatio() != dpr || cachedCaption_[hover ? 1 : 0] != text()) {
        cached = paintPicture(size(), dpr, text(), glyph_, hover);
        cachedCaption_[hover ? 1 : 0] = text();
    }
    return cached;
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (isDown()) {
        p.drawPixmap(0, 0, paintPicture(size(), devicePixelRatioF(), text(), glyph_, true, true));
    } else {
        p.drawPixmap(0, 0, picture(hovered_));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(8, 8, -8, -9);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::resizeEvent(QResizeEvent* event) {
    cache_[0] = cache_[1] = QPixmap();
    QAbstractButton::resizeEvent(event);
}

}  // namespace qv::app
