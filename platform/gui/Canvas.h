#pragma once
// The drawing surface a window's cell-painting handler works on: brush and
// font colour plus the few drawing calls the handlers make. It draws only
// while its owner paints (between Begin and End); outside painting the
// drawing calls do nothing (ask the owner to repaint instead).
#include "GuiTypes.h"

#include <string>

class QImage;
class QPainter;
class QWidget;

// Text formats of DrawText.
constexpr unsigned DT_LEFT = 0x00, DT_CENTER = 0x01, DT_RIGHT = 0x02, DT_VCENTER = 0x04, DT_SINGLELINE = 0x20,
                   DT_NOPREFIX = 0x800;

class TCanvas {
 public:
  struct TBrush {
    TColor Color = clWindow;
  } Brush;
  struct TFont {
    TColor Color = clWindowText;
  } Font;

  // owner gives the font for measuring text outside painting.
  explicit TCanvas(QWidget* owner);

  bool Painting() const { return painter_ != nullptr; }
  QPainter* Handle() const { return painter_; }

  void FillRect(const TRect& rect);
  // Fills rect with the brush and draws text with its top-left at (x, y),
  // clipped to rect.
  void TextRect(const TRect& rect, int x, int y, const std::string& text);
  // Draws text clipped to rect with the DT_ format (no brush fill).
  void DrawText(const std::string& text, const TRect& rect, unsigned format);
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;
  void Draw(int x, int y, const QImage& image);
  void DrawFocusRect(const TRect& rect);
  // A one-pixel frame: top and left in light, bottom and right in shadow.
  void Frame3D(const TRect& rect, TColor light, TColor shadow);
  void Line(int x1, int y1, int x2, int y2, TColor color);

  // Painting through painter until End; the brush and font colours are kept.
  void Begin(QPainter* painter);
  void End();

 private:
  QWidget* owner_;
  QPainter* painter_ = nullptr;
};
