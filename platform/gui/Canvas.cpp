/*
 * Draws for a window's paint handler through a QPainter lent between Begin and End. Without a
 * painter the drawing calls return at once, while the measuring calls fall back to the owner's
 * font. Colours are read from Brush and Font at the moment of the call, and calls that change the
 * pen, brush or clip do so between save and restore, so the painter keeps its own state.
 */
#include "Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

TCanvas::TCanvas(QWidget* owner) : owner_(owner) {}

void TCanvas::Begin(QPainter* painter) { painter_ = painter; }
void TCanvas::End() { painter_ = nullptr; }

void TCanvas::FillRect(const TRect& rect) {
  if (!painter_ || rect.IsEmpty()) return;
  painter_->fillRect(rect.ToQRect(), ColorToQColor(Brush.Color));
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::string& text) {
  if (!painter_) return;
  FillRect(rect);
  if (text.empty() || rect.IsEmpty()) return;
  painter_->save();
  painter_->setClipRect(rect.ToQRect(), Qt::IntersectClip);
  painter_->setPen(ColorToQColor(Font.Color));
  const QFontMetrics metrics(painter_->font());
  // drawText takes the baseline, not the top, so the ascent is added to make y the upper edge of
  // the text.
  painter_->drawText(QPoint(x, y + metrics.ascent()), QString::fromUtf8(text.data(), qsizetype(text.size())));
  painter_->restore();
}

void TCanvas::DrawText(const std::string& text, const TRect& rect, unsigned format) {
  if (!painter_ || rect.IsEmpty() || text.empty()) return;
  // DT_NOPREFIX needs no flag here: without Qt::TextShowMnemonic an ampersand is drawn as it
  // stands.
  int flags = 0;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  flags |= (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
  if (!(format & DT_SINGLELINE)) flags |= Qt::TextWordWrap;
  painter_->save();
  painter_->setClipRect(rect.ToQRect(), Qt::IntersectClip);
  painter_->setPen(ColorToQColor(Font.Color));
  painter_->drawText(rect.ToQRect(), flags, QString::fromUtf8(text.data(), qsizetype(text.size())));
  painter_->restore();
}

int TCanvas::TextWidth(const std::string& text) const {
  const QFontMetrics metrics(painter_ ? painter_->font() : owner_->font());
  return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

int TCanvas::TextHeight(const std::string&) const {
  const QFontMetrics metrics(painter_ ? painter_->font() : owner_->font());
  return metrics.height();
}

void TCanvas::Draw(int x, int y, const QImage& image) {
  if (!painter_) return;
  painter_->drawImage(QPoint(x, y), image);
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  if (!painter_ || rect.IsEmpty()) return;
  painter_->save();
  QPen pen(ColorToQColor(Font.Color));
  pen.setStyle(Qt::DotLine);
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
  // A one-pixel pen covers one column and row more than the size given: width 10 is passed as 9
  // and covers 10 columns.
  painter_->drawRect(rect.Left, rect.Top, rect.Width() - 1, rect.Height() - 1);
  painter_->restore();
}

void TCanvas::Frame3D(const TRect& rect, TColor light, TColor shadow) {
  if (!painter_ || rect.IsEmpty()) return;
  // The order settles the corners: the shadow lines come last and so overpaint the light at the
  // top right and bottom left.
  Line(rect.Left, rect.Top, rect.Right - 1, rect.Top, light);
  Line(rect.Left, rect.Top, rect.Left, rect.Bottom - 1, light);
  Line(rect.Left, rect.Bottom - 1, rect.Right - 1, rect.Bottom - 1, shadow);
  Line(rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom - 1, shadow);
}

void TCanvas::Line(int x1, int y1, int x2, int y2, TColor color) {
  if (!painter_) return;
  painter_->save();
  painter_->setPen(QPen(ColorToQColor(color), 1));
  painter_->drawLine(x1, y1, x2, y2);
  painter_->restore();
}
