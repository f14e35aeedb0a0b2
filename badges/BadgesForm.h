#pragma once
// "Siegelverwaltung": the stock of AU badges, glue seals, particulate badges
// and GAP/GSP seals. "Übersicht" shows each kind's stock with its picture and
// opens the kind's booking dialog; "Detail" lists the stock movements of one
// kind or of all, sortable by any column. A movement can be deleted outright
// only after the service code (registry value ServiceCode) has been typed.
#include "Controls.h"
#include "Forms.h"
#include "Lists.h"
#include "MultiStringGrid.h"
#include "Tcustomizedgrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QKeyEvent;

// Grid column 0 holds the movement's ID (hidden), column 6 its type text.
constexpr int kTypeColumn = 6;
// The list's starting column widths; every fill starts from them again.
constexpr std::array<int, 7> kDetailColumnWidths = {6, 78, 101, 104, 155, 78, 124};

class TfrmBadges : public TVumoForm {
  Q_OBJECT

 public:
  explicit TfrmBadges(QWidget* owner = nullptr);
  ~TfrmBadges() override;

  // Overview and list.
  void RefreshInventory();
  void MarkCurrentYear();
  // The movements of the chosen kind in the list's sort, shown as they are
  // read; the window answers meanwhile, and a sort or another kind asked
  // for then starts the list anew.
  void LoadList();
  // The list loaded in its sort, the sort arrow drawn.
  void SortList();
  void FitColumnWidth(int column, const std::string& text);
  void OpenParticleBadges(int colourIndex);
  bool DeleteSelectedBadge();

  // Handlers.
  void PageControl1Change(int index);
  void btnAUBadgeClick();
  void btnParticleBadgeClick();
  void btnGlueBadgeClick();
  void btnGAPClick();
  void AUBadge2DblClick();
  void GlueBadgeDblClick();
  void GAPBadgeDblClick();
  void ParticleBadge1DblClick() { OpenParticleBadges(0); }
  void ParticleBadge2DblClick() { OpenParticleBadges(1); }
  void ParticleBadge3DblClick() { OpenParticleBadges(2); }
  void btnLast_ABClick();
  void btnNext_ABClick();
  void rbBadgeSelectClick();
  void sgBadgeDrawCell(int ACol, int ARow, const TRect& Rect, TGridDrawState State);
  void sgBadgeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void btnDeleteBadgeClick();
  // Ctrl+A (key 65 with Control): compares the typed digits with the
  // service code. The shortcut is never marked handled.
  void FormShortCut(uint16_t key, TShiftState shift);

  // Components.
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QLabel* lblAUBadge1Year = nullptr;
  QLabel* lblAUBadge2Year = nullptr;
  QLabel* lblAUBadge3Year = nullptr;
  TImage* AUBadge1 = nullptr;
  TImage* AUBadge2 = nullptr;
  TImage* AUBadge3 = nullptr;
  QLabel* lblAUBadge1Count = nullptr;
  QLabel* lblAUBadge2Count = nullptr;
  QLabel* lblAUBadge3Count = nullptr;
  QPushButton* btnLast_AB = nullptr;
  QPushButton* btnNext_AB = nullptr;
  QGroupBox* gbGlueBadge = nullptr;
  TImage* GlueBadge = nullptr;
  QLabel* lblGlueBadgeCount = nullptr;
  QGroupBox* gbParticleBadge = nullptr;
  TImage* ParticleBadge1 = nullptr;
  TImage* ParticleBadge2 = nullptr;
  TImage* ParticleBadge3 = nullptr;
  QLabel* lblRedBadgeCount = nullptr;
  QLabel* lblYellowBadgeCount = nullptr;
  QLabel* lblGreenBadgeCount = nullptr;
  QGroupBox* gbGapBadge = nullptr;
  TImage* GAPBadge = nullptr;
  QLabel* lblGAPBadgeCount = nullptr;
  QGroupBox* gbBadgesBtn = nullptr;
  QPushButton* btnAUBadge = nullptr;
  QPushButton* btnParticleBadge = nullptr;
  QPushButton* btnGlueBadge = nullptr;
  QPushButton* btnGAP = nullptr;
  QPushButton* btnClose = nullptr;
  TMultiStringGrid* sgBadge = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  TRadioButton* rbBadgeSelectAll = nullptr;
  TRadioButton* rbBadgeSelectAU = nullptr;
  TRadioButton* rbBadgeSelectParticle = nullptr;
  TRadioButton* rbBadgeSelectGlue = nullptr;
  TRadioButton* rbBadgeSelectGAP = nullptr;
  QPushButton* btnDeleteBadge = nullptr;

  // Members.
  TCustomizedGrid CustomGrid;
  // Captions keep room for the sort arrow.
  TFittedColumns ColumnFit{18};
  std::string CodeBuffer;
  // Red, green, yellow particulate badge, glue seal, AU badge, GAP/GSP seal.
  std::unique_ptr<QPixmap> RedBadgePicture, GreenBadgePicture, YellowBadgePicture, GlueBadgePicture,
      AUBadgePicture, GAPBadgePicture;
  uint16_t CurrentYear = 0;
  uint16_t ShownYear = 0;
  // The sort of the list: the kind's seven column expressions, the sorted
  // column and its direction, ties by the movement's ID.
  TMovementList List;

 protected:
  void FormShow() override;
  void FormClose() override;
  void FormKeyPress(char16_t& key) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createComponents();
  void createOverview();
  void createDetail();
  // The list is being filled: a load asked for meanwhile ends that fill
  // and runs after it.
  bool filling_ = false;
  bool reloadAsked_ = false;
  bool closed_ = false;  // from FormClose to the next FormShow
  void LoadListOnce();
  // Opens a booking dialog by its opener, then reloads list and figures
  // unless the dialog could not be created.
  template <class Open>
  void OpenBookingDialog(Open&& open);
  // The gate of a kind that the configuration can switch off; true when the
  // kind is on.
  bool KindEnabled(const char* configKey, const char* question);
};

extern TfrmBadges* frmBadges;

// The main window's "Siegelverwaltung": the window, modally, with owner as
// owner; nothing while it is open already.
void OpenBadgesWindow(QWidget* owner);

// Lets the reminders window settle its badge lines with the booking
// dialogs: glue seals, AU badges, particulate badges (the line's ID is the
// colour index to choose) and GAP/GSP seals.
void InstallBadgeReminderOpeners();

// The registry value that unlocks the deletion; empty when none is set.
std::string BadgeServiceCode();
