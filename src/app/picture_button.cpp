/*
 * Paints a large button as a rounded card with a round icon and a caption beside it. paintEvent
 * takes the normal or hover picture from picture(), which calls paintPicture only when its cached
 * pixmap no longer matches the button; the pressed look is painted afresh each time and not
 * cached. The mouse events flip hovered_ and ask for a repaint, and the Enter key is turned into a
 * click. Sizes and colours come from the picture namespace, so this code only turns them into
 * painter calls.
 */
#include "app/picture_button.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "app/fonts.h"
#include "forms/pictures.h"

namespace qv::app {

namespace {

QColor colourOf(picture::Colour c) {
    return QColor(c.r, c.g, c.b, c.alpha);
}

QPointF pointOf(picture::Point p) {
    return {p.x, p.y};
}

// The glyph's shapes, the painter scaled to the glyph's unit square.
void drawGlyph(QPainter& p, picture::Glyph glyph, qreal strokeWidth) {
    using picture::ShapeKind;
    const QColor colour = colourOf(picture::kGlyph);
    for (const picture::Shape& shape : picture::shapesOf(glyph)) {
        // The painter keeps its pen and brush from one shape to the next, so both are set for each
        // shape: outlines get a pen and no brush, filled shapes the reverse.
        const bool stroked = shape.kind == ShapeKind::Lines || shape.kind == ShapeKind::Ring;
        if (stroked) {
            p.setPen(QPen(colour, strokeWidth * shape.strokeScale, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
        }
        const auto points = shape.used();
        switch (shape.kind) {
            case ShapeKind::Lines: {
                QPolygonF line;
                for (const picture::Point& point : points) line << pointOf(point);
                p.drawPolyline(line);
                break;
            }
            case ShapeKind::Ring:
            case ShapeKind::Disc:
                p.drawEllipse(pointOf(points[0]), shape.radius, shape.radius);
                break;
            case ShapeKind::Mound: {
                QPainterPath path;
                path.moveTo(pointOf(points[0]));
                // The points are the start, two control points and the end of one curve; closing
                // the path adds the straight edge back to the start.
                path.cubicTo(pointOf(points[1]), pointOf(points[2]), pointOf(points[3]));
                path.closeSubpath();
                p.drawPath(path);
                break;
            }
            case ShapeKind::Bar:
                // The second point is a width and height, not a corner: (-0.5, 0) with (1, 0.25)
                // spans x from -0.5 to 0.5.
                p.drawRect(QRectF(pointOf(points[0]), QSizeF(points[1].x, points[1].y)));
                break;
        }
    }
}

}  // namespace

QPixmap paintPicture(QSize size, qreal devicePixelRatio, const QString& caption,
                     PictureButton::Glyph glyph, bool hover, bool pressed) {
    // The pixmap is allocated in physical pixels, but its ratio lets all the drawing below use
    // device-independent ones: 208 x 75 at ratio 2 is 416 x 150 pixels.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // An empty size makes a null pixmap, on which a painter cannot be opened.
    if (size.isEmpty()) return pixmap;

    const picture::Palette pal = picture::paletteFor(hover, pressed);
    const auto g = picture::geometryFor<qreal>(size.width(), size.height(), pressed);
    if (!g.fits) return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const QRectF card(g.cardX, g.cardY, g.cardWidth, g.cardHeight);
    QPainterPath shadow;
    shadow.addRoundedRect(card.translated(0, g.shadowOffset), g.radius, g.radius);
    p.fillPath(shadow, colourOf(picture::kShadow));

    QPainterPath body;
    body.addRoundedRect(card, g.radius, g.radius);
    QLinearGradient fill(card.topLeft(), card.bottomLeft());
    fill.setColorAt(0, colourOf(pal.top));
    fill.setColorAt(1, colourOf(pal.bottom));
    p.fillPath(body, fill);
    p.setPen(QPen(colourOf(pal.border), pal.borderWidth));
    // No brush has been set yet, so this strokes only the outline and leaves the gradient visible.
    p.drawPath(body);

    const qreal d = g.iconDiameter;
    const QPointF centre(g.iconX, g.iconY);
    QLinearGradient disc(centre - QPointF(0, d / 2), centre + QPointF(0, d / 2));
    disc.setColorAt(0, colourOf(pal.circleTop));
    disc.setColorAt(1, colourOf(pal.circleBottom));
    p.setPen(QPen(colourOf(picture::kRing), g.ringWidth));
    p.setBrush(disc);
    p.drawEllipse(centre, d / 2, d / 2);

    p.save();
    p.translate(centre);
    p.scale(g.glyphHalf, g.glyphHalf);
    // The painter's scale multiplies pen widths too, so the stroke is divided by it first: a
    // stroke of 3 with a glyphHalf of 15 is passed as 0.2 and comes out 3 wide.
    drawGlyph(p, glyph, g.glyphStroke / g.glyphHalf);
    p.restore();

    const QRectF textBox(g.textX, g.textY, g.textWidth, g.textHeight);
    int px = g.captionPx;
    QFont font = chinesePixelFont(px, true);
    // Shrinks the caption a pixel at a time until it fits the box; one still too wide at
    // kSmallestCaptionPx is drawn at that size.
    while (px > picture::kSmallestCaptionPx &&
           QFontMetricsF(font).horizontalAdvance(caption) > textBox.width()) {
        font = chinesePixelFont(--px, true);
    }
    p.setFont(font);
    p.setPen(colourOf(pal.caption));
    p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, caption);
    return pixmap;
}

PictureButton::PictureButton(const QString& caption, Glyph glyph, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph) {
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    // Tab gives the focus but a mouse click does not, so clicking leaves no focus frame behind.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    resize(sizeHint());
}

QPixmap PictureButton::picture(bool hover) const {
    QPixmap& cached = cache_[hover ? 1 : 0];
    const qreal dpr = devicePixelRatioF();
    // Checking ratio and caption as well as size means a move to another screen or a setText()
    // needs no explicit reset. The rounding matters: 75 at ratio 1.5 is stored as 113 pixels,
    // which reads back as 75.33 and must still equal 75.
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
        // Keeps the focus frame inside the card: at 208 x 75 it is 192 x 58.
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
    // picture() would notice the new size, but only for the state it is asked for; this releases
    // both.
    cache_[0] = cache_[1] = QPixmap();
    QAbstractButton::resizeEvent(event);
}

// Enter, on the main keys or the keypad, presses the button with the focus as Space does, as
// a Windows user expects of a push button.
void PictureButton::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter carries KeypadModifier, which must not count as a modifier here. Enter
    // with Shift, Ctrl or Alt goes to the base class, and so do the repeats of a held key, so
    // holding Enter clicks once.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        modifiers == Qt::NoModifier && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace qv::app
