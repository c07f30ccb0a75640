/*
 * Builds the program's icon by painting the same picture at each of several pixel sizes into one
 * QIcon, so each size is drawn at its own resolution rather than scaled from one image.
 */
#include "app/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap Draw(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The picture is laid out on a 64-unit grid; scaling by size/64 maps it onto the pixmap, for
  // example by 0.25 for the 16-pixel image.
  p.scale(size / 64.0, size / 64.0);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x5f, 0x99));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  // A current loop with a wave on it: the digital signal riding on 4-20 mA.
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath wave;
  wave.moveTo(10, 34);
  wave.cubicTo(13, 22, 18, 22, 21, 34);
  wave.cubicTo(24, 46, 29, 46, 32, 34);
  wave.cubicTo(35, 22, 40, 22, 43, 34);
  wave.cubicTo(46, 46, 51, 46, 54, 34);
  p.drawPath(wave);
  p.setBrush(QColor(0xf2, 0xa9, 0x00));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(50, 18), 6, 6);
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(Draw(size));
  return icon;
}
