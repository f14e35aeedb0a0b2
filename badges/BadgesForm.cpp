/*
 * Runs the stock window: one tab with badge pictures and stock figures, one with the list of
 * movements. The buttons open the booking dialogs through OpenBookingDialog, which reads list and
 * figures again after mrOk. The year buttons change ShownYear and refresh the figures, while the
 * radio buttons choose the kind listed and start its sorting afresh. Deleting a movement stays
 * hidden until the digits collected by FormKeyPress equal the registry's service code when Ctrl+A
 * arrives in FormShortCut. FormShow sets the year and loads the pictures before the first refresh.
 */
#include "BadgesForm.h"

#include "AUBadgeForm.h"
#include "AppPaths.h"
#include "FailureCause.h"
#include "GAPBadgeForm.h"
#include "GlueBadgesForm.h"
#include "ParticleBadgesForm.h"
#include "ProgramConfigurationForm.h"
#include "Qvlogger.h"
#include "Registry.h"
#include "Strings.h"
#include "Taubadge.h"
#include "Tgapbadge.h"
#include "Tparticlebadge.h"
#include "Tvumoconfiguration.h"
#include "VUMONotifications.h"
#include "VUMONotifierForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <cstdio>

TfrmBadges* frmBadges = nullptr;

namespace {

// FormKeyPress collects no more digits than this, so a service code that is longer or contains
// letters finds no match.
constexpr size_t kServiceCodeLength = 5;

// Works on a copy, since a widget's font cannot be changed in place and has to be set again as a
// whole.
QFont Bold(QFont font) {
  font.setBold(true);
  return font;
}

TImage* NewPicture(QWidget* parent, const char* name, int left, int top) {
  auto* image = new TImage(parent);
  image->setObjectName(name);
  image->setGeometry(left, top, 100, 90);
  image->setCursor(Qt::PointingHandCursor);
  return image;
}

// "Bestand:" and the figure beside it, bold.
QLabel* NewStock(QWidget* parent, const char* name, int left, int top) {
  NewLabel(parent, nullptr, "Bestand:", left, top, 50, 16);
  QLabel* figure = NewLabel(parent, name, "0", left + 52, top, 48, 16);
  figure->setFont(Bold(figure->font()));
  return figure;
}

}  // namespace

std::string BadgeServiceCode() {
  TRegistry registry;
  // A key that cannot be opened gives an empty code, which FormShortCut treats as no permission to
  // delete.
  if (!registry.OpenKeyReadOnly(kVumoRegistryKey)) return "";
  return registry.ReadString("ServiceCode");
}

void InstallBadgeReminderOpeners() {
  // The table is shared and its entries are assigned by key, so a second call replaces the openers
  // instead of adding to them. Each opener reports whether its dialog came up, not whether
  // something was booked: mrCancel still counts as opened, mrNone does not. Of the four, only the
  // particle badge opener uses its second argument, the colour index.
  auto& openers = NotifierOpeners();
  openers[kNotifyGlueBadges] = [](QWidget& owner, int32_t) { return OpenGlueBadgeDialog(&owner) != mrNone; };
  openers[kNotifyAUBadges] = [](QWidget& owner, int32_t) { return OpenAUBadgeDialog(&owner) != mrNone; };
  openers[kNotifyParticleBadges] = [](QWidget& owner, int32_t colourIndex) {
    return OpenParticleBadgesDialog(&owner, colourIndex) != mrNone;
  };
  openers[kNotifyGAPBadges] = [](QWidget& owner, int32_t) { return OpenGAPBadgeDialog(&owner) != mrNone; };
}

void OpenBadgesWindow(QWidget* owner) {
  ShowModalForm(frmBadges, [owner] { return new TfrmBadges(owner); });
}

TfrmBadges::TfrmBadges(QWidget* owner) : TVumoForm(owner) {
  // Comes before the connections, which need the widgets. It also keeps the building quiet:
  // QTabWidget reports a change of tab when its first page is added, and PageControl1Change is not
  // yet connected at that moment.
  createComponents();
  ConnectHandler(PageControl1, &QTabWidget::currentChanged, this, &TfrmBadges::PageControl1Change);
  ConnectHandler(btnAUBadge, &QPushButton::clicked, this, &TfrmBadges::btnAUBadgeClick);
  ConnectHandler(btnParticleBadge, &QPushButton::clicked, this, &TfrmBadges::btnParticleBadgeClick);
  ConnectHandler(btnGlueBadge, &QPushButton::clicked, this, &TfrmBadges::btnGlueBadgeClick);
  ConnectHandler(btnGAP, &QPushButton::clicked, this, &TfrmBadges::btnGAPClick);
  ConnectHandler(btnClose, &QPushButton::clicked, this,
                 [](TfrmBadges* form) { form->setModalResult(mrCancel); });
  // The three AU pictures share one handler, although it carries the name of the second.
  for (TImage* picture : {AUBadge1, AUBadge2, AUBadge3})
    ConnectHandler(picture, &TImage::OnDblClick, this, &TfrmBadges::AUBadge2DblClick);
  ConnectHandler(GlueBadge, &TImage::OnDblClick, this, &TfrmBadges::GlueBadgeDblClick);
  ConnectHandler(GAPBadge, &TImage::OnDblClick, this, &TfrmBadges::GAPBadgeDblClick);
  ConnectHandler(ParticleBadge1, &TImage::OnDblClick, this, &TfrmBadges::ParticleBadge1DblClick);
  ConnectHandler(ParticleBadge2, &TImage::OnDblClick, this, &TfrmBadges::ParticleBadge2DblClick);
  ConnectHandler(ParticleBadge3, &TImage::OnDblClick, this, &TfrmBadges::ParticleBadge3DblClick);
  ConnectHandler(btnLast_AB, &QPushButton::clicked, this, &TfrmBadges::btnLast_ABClick);
  ConnectHandler(btnNext_AB, &QPushButton::clicked, this, &TfrmBadges::btnNext_ABClick);
  // rbBadgeSelectAll was checked while the window was built, before these connections exist, so
  // the preselection does not start a sort.
  for (TRadioButton* radio :
       {rbBadgeSelectAll, rbBadgeSelectAU, rbBadgeSelectParticle, rbBadgeSelectGlue, rbBadgeSelectGAP})
    ConnectHandler(radio, &TRadioButton::OnClick, this, &TfrmBadges::rbBadgeSelectClick);
  ConnectHandler(btnDeleteBadge, &QPushButton::clicked, this, &TfrmBadges::btnDeleteBadgeClick);
  sgBadge->OnDrawCell = [this](int col, int row, const TRect& rect, TGridDrawState state) {
    RunGuarded([&] { sgBadgeDrawCell(col, row, rect, state); });
  };
  sgBadge->OnMouseDown = [this](TMouseButton button, TShiftState shift, int x, int y) {
    RunGuarded([&] { sgBadgeMouseDown(button, shift, x, y); });
  };
  sgBadge->SetShowHint(true);
  sgBadge->OnCellHint = [](TMultiStringGrid* grid, int col, int row, const TRect&, std::string& text) {
    text = TFittedColumns::CutText(grid, col, row);
  };
}

TfrmBadges::~TfrmBadges() = default;

void TfrmBadges::createComponents() {
  setObjectName("frmBadges");
  setWindowTitle("Siegelverwaltung");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(700, 432);
  setKeyPreview(true);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setGeometry(4, 4, 692, 424);
  PageControl1->setDocumentMode(true);
  // The pages are created without a parent because addTab takes them over.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  PageControl1->addTab(TabSheet1, "Übersicht");
  PageControl1->addTab(TabSheet2, "Detail");
  createOverview();
  createDetail();
}

void TfrmBadges::createOverview() {
  GroupBox3 = new QGroupBox("AU-Nachweissiegel", TabSheet1);
  GroupBox3->setObjectName("GroupBox3");
  GroupBox3->setGeometry(8, 8, 336, 200);
  // Each entry holds the addresses of the member pointers, and the loop stores the new widgets
  // through them, so the members are set only after it has run. The left edges 12, 120 and 228 are
  // 108 apart: a picture 100 wide and a gap of 8.
  const struct {
    QLabel** year;
    const char* yearName;
    TImage** picture;
    const char* pictureName;
    QLabel** count;
    const char* countName;
    int left;
  } columns[] = {
      {&lblAUBadge1Year, "lblAUBadge1Year", &AUBadge1, "AUBadge1", &lblAUBadge1Count, "lblAUBadge1Count", 12},
      {&lblAUBadge2Year, "lblAUBadge2Year", &AUBadge2, "AUBadge2", &lblAUBadge2Count, "lblAUBadge2Count",
       120},
      {&lblAUBadge3Year, "lblAUBadge3Year", &AUBadge3, "AUBadge3", &lblAUBadge3Count, "lblAUBadge3Count",
       228},
  };
  for (const auto& c : columns) {
    *c.year = NewLabel(GroupBox3, c.yearName, "", c.left, 20, 100, 16);
    (*c.year)->setAlignment(Qt::AlignCenter);
    (*c.year)->setFont(Bold((*c.year)->font()));
    *c.picture = NewPicture(GroupBox3, c.pictureName, c.left, 40);
    *c.count = NewStock(GroupBox3, c.countName, c.left + 4, 136);
  }
  btnLast_AB = NewButton(GroupBox3, "btnLast_AB", "Rückwärts", 60, 164, 100);
  btnNext_AB = NewButton(GroupBox3, "btnNext_AB", "Vorwärts", 176, 164, 100);

  gbGlueBadge = new QGroupBox("KFZ-Klebesiegel", TabSheet1);
  gbGlueBadge->setObjectName("gbGlueBadge");
  gbGlueBadge->setGeometry(352, 8, 150, 200);
  GlueBadge = NewPicture(gbGlueBadge, "GlueBadge", 25, 40);
  lblGlueBadgeCount = NewStock(gbGlueBadge, "lblGlueBadgeCount", 25, 136);

  gbParticleBadge = new QGroupBox("Feinstaubplaketten", TabSheet1);
  gbParticleBadge->setObjectName("gbParticleBadge");
  gbParticleBadge->setGeometry(8, 216, 336, 170);
  // The order from left to right is red, yellow, green. FormShow hands out the pictures and the
  // labels below are named in the same order, so a change here has to be made in all three places.
  ParticleBadge1 = NewPicture(gbParticleBadge, "ParticleBadge1", 12, 24);
  ParticleBadge2 = NewPicture(gbParticleBadge, "ParticleBadge2", 120, 24);
  ParticleBadge3 = NewPicture(gbParticleBadge, "ParticleBadge3", 228, 24);
  lblRedBadgeCount = NewStock(gbParticleBadge, "lblRedBadgeCount", 16, 122);
  lblYellowBadgeCount = NewStock(gbParticleBadge, "lblYellowBadgeCount", 124, 122);
  lblGreenBadgeCount = NewStock(gbParticleBadge, "lblGreenBadgeCount", 232, 122);

  gbGapBadge = new QGroupBox("GAP-/GSP-Siegel", TabSheet1);
  gbGapBadge->setObjectName("gbGapBadge");
  gbGapBadge->setGeometry(352, 216, 150, 170);
  GAPBadge = NewPicture(gbGapBadge, "GAPBadge", 25, 24);
  lblGAPBadgeCount = NewStock(gbGapBadge, "lblGAPBadgeCount", 25, 122);

  gbBadgesBtn = new QGroupBox(TabSheet1);
  gbBadgesBtn->setObjectName("gbBadgesBtn");
  gbBadgesBtn->setGeometry(510, 8, 170, 378);
  btnAUBadge = NewButton(gbBadgesBtn, "btnAUBadge", "&AU-Nachweissiegel", 10, 16, 150, 27);
  btnParticleBadge = NewButton(gbBadgesBtn, "btnParticleBadge", "&Feinstaubplaketten", 10, 50, 150, 27);
  btnGlueBadge = NewButton(gbBadgesBtn, "btnGlueBadge", "&KFZ-Klebesiegel", 10, 84, 150, 27);
  btnGAP = NewButton(gbBadgesBtn, "btnGAP", "&GAP- / GSP-Siegel", 10, 118, 150, 27);
  btnClose = NewButton(gbBadgesBtn, "btnClose", "S&chließen", 10, 340, 150, 27);
}

void TfrmBadges::createDetail() {
  sgBadge = new TMultiStringGrid(TabSheet2);
  sgBadge->setObjectName("sgBadge");
  sgBadge->setGeometry(4, 4, 676, 318);
  sgBadge->SetColCount(7);
  sgBadge->SetRowCount(2);
  sgBadge->SetFixedCols(0);
  sgBadge->SetFixedRows(1);
  sgBadge->SetDefaultRowHeight(21);
  sgBadge->SetDefaultColWidth(78);
  // Replaces the default width of 78, so kDetailColumnWidths needs an entry for each of the seven
  // columns.
  for (int col = 0; col < 7; ++col) sgBadge->SetColWidths(col, kDetailColumnWidths[size_t(col)]);
  sgBadge->SetOptions(
      {bgoRowSelectByClick, bgoVertLine, bgoHorzLine, bgoHighlightActiveRows, bgoAlternatingRowColors});
  sgBadge->SetAlternatingRowColor(clWhite);
  sgBadge->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sgBadge->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  GroupBox1 = new QGroupBox(TabSheet2);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(4, 326, 560, 60);
  rbBadgeSelectAll = NewRadioButton(GroupBox1, "rbBadgeSelectAll", "Alle", 10, 24, 50);
  rbBadgeSelectAll->setChecked(true);
  rbBadgeSelectAU = NewRadioButton(GroupBox1, "rbBadgeSelectAU", "AU-Nachweissiegel", 66, 24, 130);
  rbBadgeSelectParticle = NewRadioButton(GroupBox1, "rbBadgeSelectParticle", "Feinstaub", 200, 24, 80);
  rbBadgeSelectGlue = NewRadioButton(GroupBox1, "rbBadgeSelectGlue", "KFZ-Klebesiegel", 284, 24, 120);
  rbBadgeSelectGAP = NewRadioButton(GroupBox1, "rbBadgeSelectGAP", "GAP- / GSP-Siegel", 410, 24, 140);
  btnDeleteBadge = NewButton(TabSheet2, "btnDeleteBadge", "Delete Badge", 572, 346, 100, 27);
  // FormShortCut shows the button once the service code has been typed.
  btnDeleteBadge->setVisible(false);
}

void TfrmBadges::FormShow() {
  closed_ = false;
  const QString hint = QString::fromUtf8(
      "AU-Nachweissiegel 'ohne Jahreszahl' und \r\n '2010' werden als ein Siegel behandelt.");
  btnAUBadge->setToolTip(hint);
  AUBadge1->setToolTip(hint);
  // Column 0 holds the movement's ID, which DeleteSelectedBadge reads from the selected row. It
  // gets no visible width, but it must stay in the grid and stay first.
  sgBadge->SetColWidths(0, -1);
  {
    // Choosing the tab from code is no tab change of the user's.
    const QSignalBlocker code(PageControl1);
    PageControl1->setCurrentIndex(0);
  }
  CurrentYear = static_cast<uint16_t>(YearOf(Date()));
  // The view does not start before 2011: a clock set to 2010 gives 2011, while 2024 stays 2024.
  ShownYear = CurrentYear < 2011 ? 2011 : CurrentYear;

  const std::string dir = GetAppDir();
  RedBadgePicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\feinstaub_rot_klein.bmp"));
  GreenBadgePicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\feinstaub_gruen_klein.bmp"));
  YellowBadgePicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\feinstaub_gelb_klein.bmp"));
  AUBadgePicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\AU_Nachweis.bmp"));
  GlueBadgePicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\kfz_klebesiegel.bmp"));
  GAPBadgePicture = LoadPicture(JoinPath(dir, "\\Icons\\Plaketten\\GAS_Nachweis.bmp"));
  ParticleBadge1->SetPicture(RedBadgePicture.get());
  ParticleBadge2->SetPicture(YellowBadgePicture.get());
  ParticleBadge3->SetPicture(GreenBadgePicture.get());
  GlueBadge->SetPicture(GlueBadgePicture.get());
  // One pixmap serves all three AU pictures; the form owns it and the images receive the plain
  // pointer.
  for (TImage* picture : {AUBadge1, AUBadge2, AUBadge3}) picture->SetPicture(AUBadgePicture.get());
  GAPBadge->SetPicture(GAPBadgePicture.get());
  // Runs last, after ShownYear has been set, the value that the two year buttons also change
  // before they call it.
  RefreshInventory();
}

void TfrmBadges::FormClose() {
  closed_ = true;
  for (auto* picture : {&RedBadgePicture, &GreenBadgePicture, &YellowBadgePicture, &GlueBadgePicture,
                        &AUBadgePicture, &GAPBadgePicture})
    picture->reset();
}

// Only a booking changes what the window shows: a dialog left without one
// (after its own failure box, say) reads nothing again, so one failure
// gives one box.
template <class Open>
void TfrmBadges::OpenBookingDialog(Open&& open) {
  // Any result other than mrOk ends here, so a cancelled dialog and one that was not shown are
  // treated alike.
  if (open() != mrOk) return;
  LoadList();
  RefreshInventory();
}

void TfrmBadges::btnAUBadgeClick() {
  OpenBookingDialog([this] { return OpenAUBadgeDialog(this); });
}

// The button stands for no particular colour and passes -1, where a reminder passes the index of
// its colour.
void TfrmBadges::btnParticleBadgeClick() { OpenParticleBadges(-1); }

void TfrmBadges::OpenParticleBadges(int colourIndex) {
  OpenBookingDialog([this, colourIndex] { return OpenParticleBadgesDialog(this, colourIndex); });
}

// Tells whether a kind of badge is switched on in the configuration and, if not, offers to open
// the configuration window.
bool TfrmBadges::KindEnabled(const char* configKey, const char* question) {
  // A value that is no number counts as 0 and so as switched off; any other number switches the
  // kind on.
  if (StrToIntDef(GetConfigValue(configKey), 0) != 0) return true;
  if (MessageDlg(question, mtInformation, mbYesNo) == mrYes)
    ShowModalForm(frmProgramConfiguration, [this] { return new TfrmProgramConfiguration(this); });
  // False is returned even when the configuration was opened, because the setting is not read
  // again here. After enabling the kind the user presses the button once more.
  return false;
}

void TfrmBadges::btnGlueBadgeClick() {
  if (!KindEnabled(
          "EnableGlueBadge",
          "Die Verwaltung von KFZ-Klebesiegeln ist deaktiviert. \n\nMöchten Sie die Programmkonfiguration "
          "öffnen \num die Verwaltung von KFZ-Klebesiegeln zu aktivieren?"))
    return;
  OpenBookingDialog([this] { return OpenGlueBadgeDialog(this); });
}

void TfrmBadges::btnGAPClick() {
  if (!KindEnabled(
          "GAPActivated",
          "Die Verwaltung von GAP- / GSP-Siegeln ist deaktiviert. \n\nMöchten Sie die Programmkonfiguration "
          "öffnen \num die Verwaltung von GAP- / GSP-Siegeln \nin der Registerkarte 'Zusatzmodule' zu "
          "aktivieren?"))
    return;
  OpenBookingDialog([this] { return OpenGAPBadgeDialog(this); });
}

void TfrmBadges::AUBadge2DblClick() {
  // The double click follows the state of the button, so disabling btnAUBadge closes both ways
  // into the dialog. The other pictures below work in the same way with their own buttons.
  if (btnAUBadge->isEnabled()) btnAUBadgeClick();
}

void TfrmBadges::GlueBadgeDblClick() {
  if (btnGlueBadge->isEnabled()) btnGlueBadgeClick();
}

void TfrmBadges::GAPBadgeDblClick() {
  if (btnGAP->isEnabled()) btnGAPClick();
}

void TfrmBadges::btnLast_ABClick() {
  --ShownYear;
  // A change of year reads the figures again but leaves the list of movements alone.
  RefreshInventory();
}

void TfrmBadges::btnNext_ABClick() {
  ++ShownYear;
  RefreshInventory();
}

void TfrmBadges::rbBadgeSelectClick() {
  // Another kind's sort expression may not exist in this kind's query: a
  // change of kind starts again with the newest first.
  List.Sort(1, true);
  SortList();
}

namespace {

// The record class that deletes a movement of the row's kind, none for the
// kinds that are not deleted here.
template <class TBadge>
bool RemoveMovement(int32_t biid) {
  // The whole record is loaded before anything is deleted, because the reason decides whether
  // deletion is allowed and the other values go into the log line.
  TBadge badge;
  badge.BIID = biid;
  if (!badge.LoadByBIID()) return false;
  // Regular issues are part of their inspection's record.
  if (badge.BadgeReasonID == 6) return false;
  // The stock book loses the movement for good: the log keeps what it was.
  char line[200];
  // The text is put together while the record still holds its loaded values. snprintf limits it to
  // the buffer, so an overlong line is cut to 199 characters.
  std::snprintf(
      line, sizeof line,
      "Siegelverwaltung: Bestandsbuchung %d endgültig gelöscht (Typ %d, Stück %d, Datum %s, Grund %d)", biid,
      badge.BadgeTypeID, badge.Count, DateToStr(badge.BadgeDate).c_str(), badge.BadgeReasonID);
  // The log entry is written only after Remove has succeeded, so a failed deletion leaves no line
  // that claims otherwise.
  if (!badge.Remove()) return false;
  // Without a logger the deletion still counts as done.
  if (qvt::QVLogger* logger = qvt::QVLogger::Instance()) logger->Log(qvt::QVLogAlways, qvt::QVStringA(line));
  return true;
}

}  // namespace

// Chooses the record class for the selected row and deletes the movement through it. False makes
// btnDeleteBadgeClick show its failure box; true makes it read list and figures again.
bool TfrmBadges::DeleteSelectedBadge() {
  const int row = sgBadge->GetRow();
  const std::string& type = sgBadge->Cells(kTypeColumn, row);
  const bool all = rbBadgeSelectAll->isChecked();
  bool (*remove)(int32_t) = nullptr;
  // With one kind selected the radio button decides alone. Under "Alle" the text in the type
  // column decides, so the names compared here must equal those in the grid letter for letter.
  if (rbBadgeSelectAU->isChecked() || (all && type == "AU-Nachweissiegel"))
    remove = RemoveMovement<TAUBadge>;
  else if (rbBadgeSelectParticle->isChecked() || (all && type == "Feinstaub"))
    remove = RemoveMovement<TParticleBadge>;
  else if (rbBadgeSelectGAP->isChecked() || (all && type == "GAP- / GSP-Siegel"))
    remove = RemoveMovement<TGAPBadge>;
  // A kind without a delete function, such as the KFZ-Klebesiegel, is not reported as a failure:
  // nothing is deleted, no box appears and the list is merely read again.
  if (!remove) return true;
  int biid = 0;
  // A row whose first cell holds no number has no movement to delete and ends in the failure box.
  if (!TryStrToInt(Trim(sgBadge->Cells(0, row)), biid)) return false;
  return remove(biid);
}

void TfrmBadges::btnDeleteBadgeClick() {
  if (!DeleteSelectedBadge()) {
    // Nothing was deleted: the box says so, and nothing is read again.
    MessageBox(WithFailureCause("Die Plakette konnte nicht gelöscht werden."), "VUMO 5");
    return;
  }
  LoadList();
  RefreshInventory();
}

void TfrmBadges::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    // Esc takes the route of the button, so both ways of closing give mrCancel.
    btnClose->click();
    return;
  }
  // Tab, Enter and the Ctrl keys work the controls, and so does Space on a
  // button; what they would type is nothing here.
  if (key < 32 || (key == 32 && qobject_cast<QAbstractButton*>(QApplication::focusWidget()))) return;
  if (key >= u'0' && key <= u'9') {
    // The sixth digit empties the buffer and is itself dropped: after 1 2 3 4 5 6 nothing is left,
    // and the next digit starts a new code. Other characters are swallowed without a reset, so 1 x
    // 2 leaves "12".
    if (CodeBuffer.size() < kServiceCodeLength)
      CodeBuffer += static_cast<char>(key);
    else
      CodeBuffer.clear();
  }
  // No typed character reaches a control of this window.
  key = 0;
}

void TfrmBadges::FormShortCut(uint16_t key, TShiftState shift) {
  // 65 is the virtual key of A: Ctrl+A submits the digits typed so far. The key press itself adds
  // nothing to CodeBuffer, which takes digits alone.
  if (key != 65 || !shift.Contains(ssCtrl)) return;
  // Without a service code in the registry the deletion stays hidden.
  const std::string code = BadgeServiceCode();
  // The test for an empty code has to stay, since an untouched buffer would otherwise equal a
  // service code that is not there. A failed attempt clears the buffer, so the next one starts
  // from the first digit.
  if (!code.empty() && CodeBuffer == code)
    btnDeleteBadge->setVisible(true);
  else
    CodeBuffer.clear();
}

// Looks for Ctrl shortcuts in key presses that go to the focused widget of this window. Qt offers
// an unhandled key press to the parent widgets as well; comparing with the focused widget keeps
// one press from running FormShortCut several times.
bool TfrmBadges::eventFilter(QObject* watched, QEvent* event) {
  // A shortcut is seen before the window's character handling.
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      watched == QApplication::focusWidget() && static_cast<QWidget*>(watched)->window() == this) {
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (keyEvent->modifiers() & Qt::ControlModifier)
      RunGuarded(
          [&] { FormShortCut(VirtualKeyFromQt(keyEvent->key()), ShiftStateFromQt(keyEvent->modifiers())); });
  }
  // The base filter receives the event in either case, so running a shortcut does not use up the
  // key.
  return TVumoForm::eventFilter(watched, event);
}
