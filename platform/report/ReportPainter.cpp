#include "ReportPainter.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>
#include <cstdio>

#include "FileSystem.h"

namespace {

QPageLayout LayoutOf(const TReportPage& page) {
  const bool landscape = page.width > page.height;
  const QSizeF portrait = landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Paints every page of doc on device, starting a new page between them.
template <class Device>
bool PaintPages(const TReportDocument& doc, Device& device) {
  if (doc.pages.empty()) return false;
  device.setPageLayout(LayoutOf(doc.pages.front()));
  QPainter painter;
  if (!painter.begin(&device)) return false;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    if (i > 0) {
      device.setPageLayout(LayoutOf(doc.pages[i]));
      device.newPage();
    }
    PaintReportPage(painter, doc.pages[i], device.resolution());
  }
  return painter.end();
}

}  // namespace

void PaintReportPage(QPainter& painter, const TReportPage& page, double dpi) {
  const double k = dpi / 25.4;
  painter.save();
  painter.setPen(QPen(Qt::black, std::max(1.0, 0.2 * k)));
  painter.setBrush(Qt::NoBrush);
  // Grey areas first, so that no fill covers half of a neighbour's frame.
  for (const TReportBox& b : page.boxes)
    if (b.shade > 0)
      painter.fillRect(QRectF(b.x * k, b.y * k, b.width * k, b.height * k),
                       QColor::fromRgbF(1 - b.shade, 1 - b.shade, 1 - b.shade));
  for (const TReportBox& b : page.boxes) {
    const QRectF rect(b.x * k, b.y * k, b.width * k, b.height * k);
    if (!b.image.empty()) {
      const QImage image(QString::fromStdString(b.image));
      if (!image.isNull()) {
        // Fitted into the box without distortion, at its top.
        const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        const double x = b.align == raCenter  ? rect.center().x() - size.width() / 2
                         : b.align == raRight ? rect.right() - size.width()
                                              : rect.left();
        painter.drawImage(QRectF(QPointF(x, rect.top()), size), image);
      }
    }
    if (b.frame) {
      if (b.width == 0 || b.height == 0)
        painter.drawLine(rect.topLeft(), rect.bottomRight());
      else
        painter.drawRect(rect);
    }
    if (b.text.empty()) continue;
    QFont font(QString::fromStdString(b.font.family));
    font.setPointSizeF(b.font.size);
    font.setBold(b.font.bold);
    font.setItalic(b.font.italic);
    painter.setFont(font);
    const Qt::Alignment h = b.align == raCenter  ? Qt::AlignHCenter
                            : b.align == raRight ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    painter.save();
    QRectF line = rect;
    if (b.rotation == 90) {
      // The line runs upwards from the box's bottom left.
      painter.translate(rect.left(), rect.bottom());
      painter.rotate(-90);
      line = QRectF(0, 0, rect.height(), rect.width());
    }
    // The clip keeps a long text out of its neighbour along the line; across
    // it, accents above capitals ("Ü") and the glyphs of a rotated heading
    // may reach past the box at screen resolutions, so they are not cut.
    const double across = std::max(line.height(), 1.0);
    painter.setClipRect(line.adjusted(0, -across, 0, across + 0.5 * k));
    painter.drawText(line, int(h | Qt::AlignTop) | Qt::TextSingleLine, QString::fromStdString(b.text));
    painter.restore();
  }
  painter.restore();
}

QImage RenderReportPageImage(const TReportPage& page, double zoom) {
  const double dpi = 96 * zoom;
  const double k = dpi / 25.4;
  QImage image(std::max(1, int(std::lround(page.width * k))), std::max(1, int(std::lround(page.height * k))),
               QImage::Format_RGB32);
  const int dpm = int(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dpm);
  image.setDotsPerMeterY(dpm);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  PaintReportPage(painter, page, dpi);
  return image;
}

bool WriteReportPdf(const TReportDocument& doc, const std::string& path, const std::string& title,
                    std::string* refusal) {
  // Never over the database, a program file or something that is no file;
  // a fresh file of our own beside the target, renamed over it when whole.
  return WriteOutputFile(
      path, TOutputKind::Document,
      [&](int descriptor) {
        QFile file;
        if (!file.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return false;
        bool painted;
        {
          QPdfWriter writer(&file);
          writer.setResolution(600);
          writer.setTitle(QString::fromStdString(title));
          writer.setCreator("VUMO 5");
          painted = PaintPages(doc, writer);
        }
        return painted && file.flush() && file.error() == QFileDevice::NoError;
      },
      refusal);
}

bool PrintReportDocument(const TReportDocument& doc, QPrinter& printer) { return PaintPages(doc, printer); }
