#include "platform/afx/qt/IconPainter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ostrel::afx::qt {

QImage paintIcon(const IconDesign& design, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const qreal unit = size / 16.0;
  QPainterPath tile;
  tile.addRoundedRect(QRectF(0.5 * unit, 0.5 * unit, 15 * unit, 15 * unit), 3 * unit, 3 * unit);
  painter.fillPath(tile, QColor::fromRgb(design.background));
  const QColor foreground = QColor::fromRgb(design.foreground);

  // The bus: a line along the bottom with two stubs, as a CAN network is drawn.
  painter.setPen(QPen(foreground, std::max(1.0, unit)));
  const qreal busY = 12.5 * unit;
  painter.drawLine(QPointF(2.5 * unit, busY), QPointF(13.5 * unit, busY));
  for (const qreal x : {5.0, 11.0}) painter.drawLine(QPointF(x * unit, busY), QPointF(x * unit, busY - 2 * unit));

  QFont font(QStringLiteral("DejaVu Sans"));
  font.setBold(true);
  font.setPixelSize(static_cast<int>(design.glyph.size() > 1 ? 6.5 * unit : 8.5 * unit));
  painter.setFont(font);
  painter.setPen(foreground);
  painter.drawText(QRectF(0, 0.5 * unit, size, 9.5 * unit), Qt::AlignCenter, QString::fromStdString(design.glyph));
  return image;
}

QIcon iconFor(HICON icon) {
  const IconDesign* design = icon ? IconImage::find(icon->id) : nullptr;
  QIcon result;
  if (!design) return result;
  for (const int size : kIconSizes) result.addPixmap(QPixmap::fromImage(paintIcon(*design, size)));
  return result;
}

}  // namespace ostrel::afx::qt
