#include "ExportInnungForm.h"

#include "AppPaths.h"
#include "DateTime.h"
#include "ExportInnungAU.h"
#include "ExportInnungArchive.h"
#include "ExportInnungCompanionPrint.h"
#include "ExportInnungGAP.h"
#include "FailureCause.h"
#include "FileSystem.h"
#include "Qvformat.h"
#include "ReportResult.h"
#include "Strings.h"
#include "Tcompany.h"
#include "Treportdatasets.h"
#include "Tvumoconfiguration.h"
#include "Vehiclefilterproxys.h"
#include "VirtualTable.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <utility>

TfrmExportInnung* frmExportInnung = nullptr;

void OpenExportInnungWindow(QWidget* owner) {
  ShowModalForm(frmExportInnung, [owner] { return new TfrmExportInnung(owner); });
}

std::string ExportArchivePath(std::string chosen) {
  std::string suffix = chosen.size() >= 4 ? chosen.substr(chosen.size() - 4) : std::string();
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (suffix != ".zip") chosen += ".zip";
  return chosen;
}

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

constexpr int kCodeCompany = 1000;
constexpr int kCodeGAP = 1001;
constexpr int kCodeAU = 1002;
constexpr int kCodeArchive = 1003;

const char* const kYearMessage = "Bitte ein gültiges Jahr zur Erstellung der Statistik eingeben.";
// How the data medium is labelled; the end of the sentence follows.
const char* const kLabelMedium =
    "Bitte beschriften Sie den Datenträger mit:\r\n- 'VUMO Mängelstatistik' und dem Jahr der "
    "Prüfungsdaten\r\n- Ihrer AU Kontrollnummer\r\n- Ihrer Firma und Ihrer Adresse\r\n";

void ShowExportCode(int code) {
  MessageDlg("Fehler beim Export aufgetreten. (" + std::to_string(code) + ")", mtInformation, mbOK);
}

// The hourglass of the run, lifted while a box waits for the user.
class TRunCursor {
 public:
  TRunCursor() { cursor_.emplace(); }
  template <class F>
  auto Ask(F&& box) {
    cursor_.reset();
    auto answer = box();
    cursor_.emplace();
    return answer;
  }
  void Lift() { cursor_.reset(); }

 private:
  std::optional<TWaitCursor> cursor_;
};

// OK and Abbrechen stay disabled while the run works, so pending events
// start no second run and close nothing half written.
class TButtonsLock {
 public:
  TButtonsLock(QWidget* ok, QWidget* cancel) : ok_(ok), cancel_(cancel) {
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
  }
  ~TButtonsLock() {
    ok_->setEnabled(true);
    cancel_->setEnabled(true);
  }

 private:
  QWidget* ok_;
  QWidget* cancel_;
};

}  // namespace

TfrmExportInnung::TfrmExportInnung(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  VTMaengelstatistik = CreateReportDataSet("VTMaengelstatistik");
  using F = TfrmExportInnung;
  edtExportJahr->OnKeyPress = [this](char16_t& key) { edtExportJahrKeyPress(key); };
  // Checked once the focus has settled: a box shown while it moves would
  // take it away again and ask once more.
  ConnectExit(edtExportJahr, [this] { QTimer::singleShot(0, this, [this] { edtExportJahrExit(); }); });
  ConnectHandler(btnOk, &QPushButton::clicked, this, &F::btnOkClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, [](F* form) { form->setModalResult(mrCancel); });
}

TfrmExportInnung::~TfrmExportInnung() = default;

void TfrmExportInnung::createComponents() {
  setObjectName("frmExportInnung");
  setWindowTitle("Jahr auswählen");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(331, 113);
  setKeyPreview(true);

  Panel1 = new TPanel(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(8, 8, 313, 97);
  Label1 = NewLabel(Panel1, "Label1", "Statistikexport für das Jahr", 88, 19, 150);
  edtExportJahr = NewEdit(Panel1, "edtExportJahr", 248, 16, 41);
  edtExportJahr->SetDigitsOnly();
  edtExportJahr->SetMaxLength(4);
  edtExportJahr->setText("1900");
  udJahr = new TUpDown(Panel1);
  udJahr->setObjectName("udJahr");
  udJahr->setGeometry(289, 16, 16, 21);
  udJahr->Min = kFirstYear;
  udJahr->Max = kLastYear;
  udJahr->Position = kFirstYear;
  udJahr->Wrap = true;
  udJahr->SetAssociate(
      [this] { return edtExportJahr->text().toStdString(); },
      [this](const std::string& text) { edtExportJahr->setText(QString::fromStdString(text)); });
  btnOk = new QPushButton("&OK", Panel1);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(18, 61, 75, 25);
  btnOk->setDefault(true);
  btnAbbrechen = new QPushButton("&Abbrechen", Panel1);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(230, 61, 75, 25);
  cbAU = NewCheckBox(Panel1, "cbAU", "AU", 18, 11, 64, 16);
  cbAU->setChecked(true);
  cbAU->setVisible(false);
  cbGAP = NewCheckBox(Panel1, "cbGAP", "GAP/GSP", 18, 26, 64, 16);
  // The designed width cuts the caption in our font ("GAP/GSI"); the label
  // beside it moves on as far as the wider box needs.
  cbGAP->resize(std::max(cbGAP->width(), cbGAP->sizeHint().width()), cbGAP->height());
  Label1->move(std::max(Label1->x(), cbGAP->geometry().right() + 5), Label1->y());
  cbGAP->setVisible(false);
  setTabOrder(edtExportJahr, btnOk);
  setTabOrder(btnOk, btnAbbrechen);
  setTabOrder(btnAbbrechen, cbAU);
  setTabOrder(cbAU, cbGAP);
}

void TfrmExportInnung::FormShow() {
  edtExportJahr->setText(QString::number(YearOf(Date())));
  if (StrToIntDef(GetConfigValue("GAPActivated"), 0) == 1) {
    cbGAP->setVisible(true);
    cbAU->setVisible(true);
    cbGAP->setChecked(true);
    cbAU->setChecked(true);
  }
  edtExportJahr->setFocus();
}

void TfrmExportInnung::FormKeyPress(char16_t& key) {
  if (key == 27) btnAbbrechen->click();
}

void TfrmExportInnung::edtExportJahrKeyPress(char16_t& key) {
  if ((key < u'0' || key > u'9') && key != 8) key = 0;
}

bool TfrmExportInnung::yearInRange() const {
  const int year = StrToIntDef(edtExportJahr->text().toStdString(), 0);
  return year >= kFirstYear && year <= kLastYear;
}

void TfrmExportInnung::edtExportJahrExit() {
  // Cancelling needs no valid year; OK checks it itself.
  QWidget* focus = QApplication::focusWidget();
  if (!isVisible() || focus == edtExportJahr || focus == btnAbbrechen || btnOk->isDown() ||
      !btnOk->isEnabled())
    return;
  if (yearInRange()) return;
  MessageDlg(kYearMessage, mtError, mbOK);
  edtExportJahr->setFocus();
}

void TfrmExportInnung::btnOkClick() {
  // OK closes the dialog unless a check below keeps it open.
  if (edtExportJahr->text().isEmpty()) {
    setModalResult(mrNone);
    MessageDlg("Bitte geben Sie eine gültige Jahreszahl ein!", mtError, mbOK);
    edtExportJahr->setFocus();
    return;
  }
  // Enter presses OK without leaving the field, so its range is checked here
  // too: a year such as 12 would be exported empty.
  if (!yearInRange()) {
    setModalResult(mrNone);
    MessageDlg(kYearMessage, mtError, mbOK);
    edtExportJahr->setFocus();
    return;
  }
  if (!cbAU->isChecked() && !cbGAP->isChecked()) {
    setModalResult(mrNone);
    MessageDlg("Bitte wählen Sie die zu exportierenden Daten (AU bzw. GAP/GSP) aus.", mtError, mbOK);
    return;
  }
  const int year = StrToInt(edtExportJahr->text().toStdString());
  TCompany company;
  company.ID = 1;
  if (const TLoadResult loaded = company.Load(); !loaded) {
    // A workshop without its row gets the code alone; a failed read its cause.
    if (loaded.IsFailed())
      MessageDlg(WithFailureCause("Die Firmendaten konnten nicht gelesen werden.", loaded.Cause()), mtError,
                 mbOK);
    ShowExportCode(kCodeCompany);
    done(mrOk);
    return;
  }
  // The GAP/GSP part names the workshop by its number: without it, it is
  // entered first and nothing is asked.
  if (cbGAP->isChecked() && !company.HasGAPControlNumber()) {
    setModalResult(mrNone);
    MessageDlg(kGAPControlNumberMissing, mtInformation, mbOK);
    return;
  }
  // Numbers the files cannot carry are refused before anything is asked.
  std::string reason;
  if ((cbAU->isChecked() &&
       !CheckExportControlNumber(company.AUControlNumber, "AU-Kontrollnummer", reason)) ||
      (cbGAP->isChecked() &&
       !CheckExportControlNumber(company.GAPControlNumber, "GAP/GSP-Kontrollnummer", reason))) {
    MessageDlg(reason, mtError, mbOK);
    done(mrOk);
    return;
  }

  TFileDialogInfo save;
  save.title = "Speichern unter";
  save.save = true;
  save.confirmOverwrite = false;  // asked below, in the program's words
  save.folder = GetHomeDir();
  save.fileName =
      qvt::Format("Export_%1_%2.zip",
                  qvt::QVStringA(AnsiUpperCase(NormalizeControlNumber(company.AUControlNumber).StdStr())),
                  qvt::Int64ToString(year))
          .StdStr();
  save.filter = "Archiv (*.zip *.ZIP)";
  std::string chosen;
  if (!SelectFile(save, chosen)) {
    done(mrOk);
    return;
  }
  const std::string path = ExportArchivePath(chosen);
  if (const std::string refused = RefusedOutputFile(path); !refused.empty()) {
    MessageDlg(refused, mtError, mbOK);
    done(mrOk);
    return;
  }
  if (FileExists(path) &&
      MessageDlg("Soll die Datei\r\n\r\n\"" + path + "\"\r\n\r\n wirklich überschrieben werden?",
                 mtConfirmation, mbYesNo, mrNo) != mrYes) {
    done(mrOk);
    return;
  }

  {
    TButtonsLock lock(btnOk, btnAbbrechen);
    TRunCursor cursor;
    ProcessMessages();
    int code = 0;
    std::string reason;
    VehicleList yearVehicles;
    if (!writeArchive(year, company, path, code, reason, yearVehicles)) {
      // Nothing reached the disk: an old archive at the path is as it was.
      cursor.Lift();
      MessageDlg(
          "Fehler beim Exportieren der Daten!" + (reason.empty() ? std::string() : "\r\n\r\n" + reason),
          mtError, mbOK);
      ShowExportCode(code);
    } else {
      bool companionFailed = false;
      if (cbAU->isChecked() && cursor.Ask([] {
            return MessageDlg(
                "Export der Mängelstatistik erfolgreich.\r\n\r\nSoll ein Begleitausdruck für den Datenträger "
                "erstellt werden?",
                mtConfirmation, mbYesNo, mrNo);
          }) == mrYes) {
        // The preview is modal and the printout keeps its own hourglass.
        cursor.Lift();
        const int printed = PrintBegleitausdruck(this, year, company, std::move(yearVehicles));
        companionFailed = printed != REPORT_OK && printed != REPORT_CANCELLED;
      }
      cursor.Lift();
      // The archive is right either way and must be sent, labelled. After a
      // companion that was not printed the box asks for it to follow.
      if (companionFailed)
        MessageDlg(
            "Die Mängelstatistik wurde exportiert, der Begleitausdruck konnte aber nicht gedruckt "
            "werden.\r\n\r\n" +
                std::string(kLabelMedium) +
                "und versenden ihn an Ihre Innung. Den Begleitausdruck drucken Sie bitte nach und senden ihn "
                "hinterher.\r\n\r\nVielen Dank",
            mtWarning, mbOK);
      else
        MessageDlg(
            "Ihre Jahresstatistik wurde erfolgreich erstellt.\r\n\r\n" + std::string(kLabelMedium) +
                "und versenden ihn zusammen mit dem Begleitausdruck an Ihre Innung.\r\n\r\nVielen Dank",
            mtInformation, mbOK);
    }
  }
  done(mrOk);
}

bool TfrmExportInnung::writeArchive(int year, const TCompany& company, const std::string& path, int& code,
                                    std::string& reason, VehicleList& yearVehicles) {
  TGuildArchive archive;
  code = kCodeAU;
  try {
    if (cbAU->isChecked() && !ExportAUMaengelstatistik(year, archive, company, reason, yearVehicles))
      return false;
    code = kCodeGAP;
    if (cbGAP->isChecked() &&
        !ExportMaengelstatistikCSV(archive, *VTMaengelstatistik,
                                   NormalizeControlNumber(qvt::QVStringA(company.GAPControlNumber)), year,
                                   kGAPGSPMaengelstatistik, kGAPGSPMaengelstatistik, reason))
      return false;
    code = kCodeArchive;
    if (archive.Commit(path)) return true;
    reason = archive.Reason();
  } catch (const std::exception& e) {
    reason = e.what();
  }
  return false;
}
