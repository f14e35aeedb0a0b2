#pragma once
// A status bar with text panels side by side; a panel of width -1 takes the
// rest of the bar. A text wider than its panel wraps, and the bar is as high
// as its tallest panel's text.
#include <QStatusBar>

#include <initializer_list>
#include <string>
#include <vector>

class QLabel;

class TStatusBar : public QStatusBar {
 public:
  TStatusBar(std::initializer_list<int> panelWidths, QWidget* parent = nullptr);

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  // Out-of-range panels are ignored (empty text).
  void SetPanelText(int panel, const std::string& text);
  std::string PanelText(int panel) const;

 private:
  std::vector<QLabel*> panels_;
};
