#include "StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(std::initializer_list<int> panelWidths, QWidget* parent) : QStatusBar(parent) {
  setSizeGripEnabled(false);
  for (int width : panelWidths) {
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // A text longer than its panel goes on in a further line, the bar
    // growing to hold it: a note is read whole or not at all.
    panel->setWordWrap(true);
    if (width >= 0) {
      panel->setFixedWidth(width);
      addWidget(panel, 0);
    } else {
      addWidget(panel, 1);
    }
    panels_.push_back(panel);
  }
}

void TStatusBar::SetPanelText(int panel, const std::string& text) {
  if (panel < 0 || panel >= PanelCount()) return;
  panels_[panel]->setText(QString::fromStdString(text));
}

std::string TStatusBar::PanelText(int panel) const {
  if (panel < 0 || panel >= PanelCount()) return {};
  return panels_[panel]->text().toStdString();
}
