#pragma once
// What the AU and the GAP/GSP internal audit lists share: one grid row per
// audit with its number, last change, audit date and the "ja"/"nein" of
// every checklist question; from here an audit is begun or opened in its
// checklist, and the list is read again when the checklist closes.
#include "Forms.h"
#include "Lists.h"
#include "MultiStringGrid.h"
#include "Tcustomizedgrid.h"

#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <string>

struct TRevisionChecklistLayout;

struct TRevisionListLayout {
  const char* Name;  // the window's object name
  const char* Caption;
  int Width, Height;  // client area
  TAuditKind Kind;
  const TRevisionChecklistLayout& Checklist;  // its questions name the answer columns
  // The buttons: top and height, and the lefts of Neu, Ändern, Schließen.
  int ButtonTop, ButtonHeight;
  int NeuLeft, AendernLeft, SchliessenLeft;
};

class TRevisionListForm : public TVumoForm {
  Q_OBJECT

 public:
  void LoadRevisions();
  bool IsRevisionSelected() const;
  void EditSelectedRevision();
  // Widens column to fit text; columns never shrink.
  void FitColumnWidth(int column, const std::string& text);

  void btnNeuClick();
  void btnAendernClick();
  void sgRevisionDblClick();
  void sgRevisionKeyPress(char16_t& key);
  void sgRevisionDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);

  TMultiStringGrid* sgRevision;
  QWidget* Panel1;
  QPushButton* btnNeu;
  QPushButton* btnAendern;
  QPushButton* btnSchliessen;

 protected:
  TRevisionListForm(QWidget* owner, const TRevisionListLayout& layout);

  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

  // Shows the kind's checklist modally on the audit (0: a new one).
  virtual void OpenChecklist(int32_t revisionID) = 0;

 private:
  void createComponents();

  const TRevisionListLayout& layout_;
  TCustomizedGrid customizedGrid;
};
