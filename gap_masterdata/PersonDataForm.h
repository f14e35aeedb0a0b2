#pragma once
// "Personal- und Schulungsdaten": the list of inspectors, where they are
// entered, changed and deleted (softly). It guards the rule that the program
// needs a default inspector: it does not close without one unless the user
// chooses to end the program.
#include "Forms.h"
#include "StringGrid.h"
#include "Tcustomizedgrid.h"

#include <QPushButton>

class TfrmPersons : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmPersons(QWidget* owner = nullptr);

  // Needs no window: the data start-up asks it before any exists.
  static bool hasDefaultInspector();

  void fillPersonList();
  bool isPersonSelected() const;
  void editSelectedPerson();
  // The question when there is no default inspector; true for OK.
  bool askEditPersonsNow();

  void btnNeuClick();
  void btnAnzeigenClick();
  void btnLoeschenClick();
  void sgPersonsDblClick();
  void sgPersonsKeyPress(char16_t& key);
  void sgPersonsDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);

  TStringGrid* sgPersons;
  QPushButton* btnNeu;
  QPushButton* btnAnzeigen;
  QPushButton* btnLoeschen;
  QPushButton* btnSchliessen;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;
  void FormCloseQuery(bool& canClose) override;

 private:
  void createComponents();
  int32_t selectedPersonID() const;

  TCustomizedGrid customizedGrid;
  // Set while the window closes with mrAbort after the declined question.
  bool endingProgram = false;
};

extern TfrmPersons* frmPersons;

// The main window's "Personaldaten" command: the list, modally, with owner
// as owner; nothing while it is open already.
void OpenPersonsWindow(QWidget* owner);
