#include "uninstall/artwork.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace somvara::uninstall {
namespace {

void DrawDocument(QPainter& p, const QRectF& r, const QColor& paper, const QColor& ink)
{
    const qreal fold = r.width() * 0.28;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(ink, 1.2));
    p.setBrush(paper);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(paper.darker(115));
    p.drawPath(corner);
    p.setPen(QPen(ink.lighter(160), r.height() / 40.0));
    for (int i = 0; i < 5; ++i) {
        const qreal y = r.top() + fold + r.height() * (0.12 + i * 0.13);
        const qreal end = i == 4 ? r.left() + r.width() * 0.5 : r.right() - r.width() * 0.16;
        p.drawLine(QPointF(r.left() + r.width() * 0.16, y), QPointF(end, y));
    }
}

void DrawRemoveBadge(QPainter& p, const QPointF& centre, qreal radius)
{
    QRadialGradient fill(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    fill.setColorAt(0, QColor(0xf2, 0x7a, 0x54));
    fill.setColorAt(1, QColor(0xc0, 0x39, 0x2b));
    p.setPen(QPen(Qt::white, radius / 6));
    p.setBrush(fill);
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(Qt::white, radius / 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(radius * 0.5, 0), centre + QPointF(radius * 0.5, 0));
}

QPixmap Glyph(void (*draw)(QPainter&))
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

}  // namespace

QPixmap SidePicture()
{
    QPixmap pm(181, 342);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 342);
    sky.setColorAt(0, QColor(0x16, 0x34, 0x5e));
    sky.setColorAt(1, QColor(0x2b, 0x7a, 0x9e));
    p.fillRect(pm.rect(), sky);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 10 + i * 4));
        const qreal r = 210 - i * 30;
        p.drawEllipse(QPointF(-20, 360), r, r);
    }
    DrawDocument(p, QRectF(52, 92, 78, 100), QColor(0xfb, 0xfb, 0xf7), QColor(0x2a, 0x3b, 0x55));
    DrawRemoveBadge(p, QPointF(124, 186), 21);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(20);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(QRectF(0, 226, 181, 30), Qt::AlignCenter, QStringLiteral("Somvara"));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(QPointF(40, 262), QPointF(141, 262));
    return pm;
}

QPixmap WaitIcon()
{
    QPixmap pm(35, 36);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    DrawDocument(p, QRectF(3, 2, 22, 28), Qt::white, QColor(0x2a, 0x3b, 0x55));
    DrawRemoveBadge(p, QPointF(24, 25), 9);
    return pm;
}

QIcon NextGlyph()
{
    return QIcon(Glyph([](QPainter& p) {
        QPainterPath arrow;
        arrow.moveTo(2, 6);
        arrow.lineTo(8, 6);
        arrow.lineTo(8, 2);
        arrow.lineTo(14.5, 8);
        arrow.lineTo(8, 14);
        arrow.lineTo(8, 10);
        arrow.lineTo(2, 10);
        arrow.closeSubpath();
        p.setPen(QPen(QColor(0x1e, 0x6b, 0x22), 1));
        p.setBrush(QColor(0x3f, 0xa9, 0x46));
        p.drawPath(arrow);
    }));
}

QIcon CancelGlyph()
{
    return QIcon(Glyph([](QPainter& p) {
        p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    }));
}

}  // namespace somvara::uninstall
