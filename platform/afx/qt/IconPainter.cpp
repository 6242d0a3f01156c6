#include "platform/afx/qt/IconPainter.h"

#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <utility>

namespace ostrel::afx::qt {
namespace {

// The design drawn afresh at whatever size is asked for, in device pixels: on a scaled screen
// the window system gets the icon drawn at its own pixel size, not a smaller one enlarged.
class DesignIconEngine final : public QIconEngine {
 public:
  explicit DesignIconEngine(IconDesign design) : design_(std::move(design)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = std::min(rect.width(), rect.height());
    QImage image = paintIcon(design_, static_cast<int>(std::lround(side * ratio)));
    image.setDevicePixelRatio(ratio);
    // Centred on whole pixels: an odd margin leaves its extra pixel after the icon.
    painter->drawImage(QRect(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side, side),
                       image);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override {
    return QPixmap::fromImage(paintIcon(design_, std::min(size.width(), size.height())));
  }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const int size : kIconSizes) sizes.append(QSize(size, size));
    return sizes;
  }

  QIconEngine* clone() const override { return new DesignIconEngine(design_); }
  QString key() const override { return QStringLiteral("ostrel-design"); }

 private:
  IconDesign design_;
};

}  // namespace

QImage paintIcon(const IconDesign& design, int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The design is laid out on a 16-unit grid. Straight edges are rounded to whole pixels so that
  // they stay sharp at every size, not only where a unit is a whole number of pixels.
  const qreal unit = size / 16.0;
  const auto px = [unit](qreal units) { return static_cast<int>(std::lround(units * unit)); };
  const int inset = static_cast<int>(std::floor(unit / 2));
  QPainterPath tile;
  tile.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), 3 * unit, 3 * unit);
  painter.fillPath(tile, QColor::fromRgb(design.background));
  const QColor foreground = QColor::fromRgb(design.foreground);

  // The bus: a line along the bottom with two stubs, as a CAN network is drawn; strokes a whole
  // number of pixels wide, centred as near their grid lines as the pixels allow.
  const int stroke = std::max(1, px(1));
  const auto start = [stroke, unit](qreal centre) {
    return static_cast<int>(std::lround(centre * unit - stroke / 2.0));
  };
  const int busTop = start(12.5);
  painter.fillRect(QRect(px(2), busTop, px(14) - px(2), stroke), foreground);
  for (const qreal x : {5.0, 11.0}) {
    const int stubTop = start(10.5);
    painter.fillRect(QRect(start(x), stubTop, stroke, busTop - stubTop), foreground);
  }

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
  return design ? QIcon(new DesignIconEngine(*design)) : QIcon();
}

}  // namespace ostrel::afx::qt
