/*
 * Shows, checks and stores the workshop's company row, and validates e-mail addresses. On showing,
 * the form loads the row into the edits and marks gaps in red; on closing, saveCompanyData runs
 * checkCompleteness, reads the row again and updates or inserts it. Company carries the last
 * loaded row between these steps, and AUNumberChanged decides how strictly the AU number is
 * tested. For the upgrade step, an adapter switches the form to control-number mode, which swaps
 * the saving button for one that only reports mrOk.
 */
#include "CompanyDataForm.h"

#include "Controls.h"
#include "FailureCause.h"
#include "GuiTypes.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"
#include "Tvumoupgradesteps.h"
#include "Vumoutils.h"

#include <cstring>
#include <map>

TfrmCompanyData* frmCompanyData = nullptr;

namespace {

TMaskEdit* ControlNumberEdit(const char* name, const char* mask, QWidget* parent, int left, int width) {
  auto* edit = new TMaskEdit(parent);
  edit->setObjectName(name);
  QFont font("Liberation Mono");
  font.setPixelSize(14);
  edit->setFont(font);
  edit->SetEditMask(mask);
  edit->setGeometry(left, 30, width, 24);
  return edit;
}

// Excludes the blank (32) and the bytes of a UTF-8 umlaut, which are 128 or more.
bool Printable(unsigned char c) { return c >= 33 && c <= 126; }
// strchr also finds the terminating zero, so a zero byte must be excluded first.
bool Special(unsigned char c) { return c != 0 && std::strchr("()<>@,;:\\\"[]", c) != nullptr; }

// The adapter through which upgrade step 5.6.1 sees the window.
class TCompanyControlNumberWindow : public IControlNumberWindow {
 public:
  TCompanyControlNumberWindow() { form.controlNumberUpdateMode(); }
  bool ShowModal() override { return form.ShowModal() == mrOk; }
  std::string ControlNumberText() const override { return form.medtAUControlNumber->Text(); }
  void SetControlNumberText(const std::string& text) override { form.medtAUControlNumber->SetText(text); }

 private:
  TfrmCompanyData form{nullptr};
};

}  // namespace

// One pass finds the @ that ends the local part, stepping over quoted stretches as a whole; a
// second checks the domain. The first @ outside quotes separates the two, and another one in the
// domain fails as a special character.
bool isValidEMail(const std::string& text) {
  const size_t n = text.size();
  size_t i = 0;
  size_t localEnd = std::string::npos;
  while (i < n && localEnd == std::string::npos) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A quote in the middle of plain text, as in ab"c"@x.de, misses this branch and fails as a
    // special character below.
    if (c == '"' && (i == 0 || text[i - 1] == '.' || text[i - 1] == '"')) {
      ++i;
      bool closed = false;
      while (i < n) {
        const unsigned char d = static_cast<unsigned char>(text[i]);
        // A backslash takes the next character literally, so an escaped quote does not close the
        // stretch, and a blank is accepted only in this form.
        if (d == '\\') {
          if (++i >= n) return false;
          const unsigned char escaped = static_cast<unsigned char>(text[i]);
          if (!Printable(escaped) && escaped != ' ') return false;
          ++i;
          continue;
        }
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (!Printable(d)) return false;
        ++i;
      }
      if (!closed || i >= n) return false;
      if (text[i] == '@') {
        localEnd = i;
      } else if (text[i] == '.') {
        ++i;
      } else {
        return false;
      }
      continue;
    }
    if (c == '@') {
      localEnd = i;
      break;
    }
    if (!Printable(c) || Special(c)) return false;
    ++i;
  }
  if (localEnd == std::string::npos || localEnd == 0 || text[localEnd - 1] == '.') return false;

  const std::string domain = text.substr(localEnd + 1);
  if (domain.empty()) return false;
  int dots = 0;
  for (size_t k = 0; k < domain.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(domain[k]);
    if (!Printable(c) || Special(c)) return false;
    if (c == '.') {
      if (k == 0 || domain[k - 1] == '.') return false;
      ++dots;
    }
  }
  return dots > 0;
}

void OpenCompanyDataWindow(QWidget* owner) {
  ShowModalForm(frmCompanyData, [owner] { return new TfrmCompanyData(owner); });
}

std::unique_ptr<IControlNumberWindow> MakeControlNumberWindow() {
  return std::make_unique<TCompanyControlNumberWindow>();
}

TfrmCompanyData::TfrmCompanyData(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  // btnAbbrechen is the button that saves, despite its name; btnOk merely ends the window with
  // mrOk.
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, &TfrmCompanyData::btnCancelClick);
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmCompanyData::btnOkClick);
  ConnectExit(edtMail, [this] { edtMailExit(); });
  medtAUControlNumber->OnKeyPress = [this](char16_t& key) { medtAUControlNumberKeyPress(key); };
  medtGAPControlNumber->OnKeyPress = [this](char16_t& key) { medtGAPControlNumberKeyPress(key); };
  ControlNumberMode = false;
}

void TfrmCompanyData::createComponents() {
  setObjectName("frmCompanyData");
  setWindowTitle("Betriebsdaten");
  setWindowFlags(kFixedDialogFlags);
  setFixedSize(679, 465);
  setKeyPreview(true);

  gbCompanyData1 = new QGroupBox("Firmenanschrift", this);
  gbCompanyData1->setObjectName("gbCompanyData1");
  gbCompanyData1->setGeometry(8, 8, 663, 232);
  lblCompanyName = NewLabel(gbCompanyData1, "lblCompanyName", "Firmenname:", 16, 30, 110);
  edtCompanyName = NewEdit(gbCompanyData1, "edtCompanyName", 132, 26, 515);
  lblStreet = NewLabel(gbCompanyData1, "lblStreet", "Straße:", 16, 64, 110);
  edtStreet = NewEdit(gbCompanyData1, "edtStreet", 132, 60, 515);
  lblZIPCity = NewLabel(gbCompanyData1, "lblZIPCity", "PLZ, Ort:", 16, 98, 110);
  edtZIP = NewEdit(gbCompanyData1, "edtZIP", 132, 94, 70);
  edtCity = NewEdit(gbCompanyData1, "edtCity", 210, 94, 437);
  lblPhone = NewLabel(gbCompanyData1, "lblPhone", "Telefon:", 16, 132, 110);
  edtPhone = NewEdit(gbCompanyData1, "edtPhone", 132, 128, 260);
  lblFax = NewLabel(gbCompanyData1, "lblFax", "Fax:", 16, 166, 110);
  edtFAX = NewEdit(gbCompanyData1, "edtFAX", 132, 162, 260);
  lblMail = NewLabel(gbCompanyData1, "lblMail", "E-Mail:", 16, 200, 110);
  edtMail = NewEdit(gbCompanyData1, "edtMail", 132, 196, 515);

  gbCompanyData2 = new QGroupBox("Kontrollnummer", this);
  gbCompanyData2->setObjectName("gbCompanyData2");
  gbCompanyData2->setGeometry(8, 248, 663, 72);
  lblAUNumber = NewLabel(gbCompanyData2, "lblAUNumber", "AU-Kontrollnummer:", 16, 36, 110);
  medtAUControlNumber =
      ControlNumberEdit("medtAUControlNumber", ">cc-#-##-####-##;1;_", gbCompanyData2, 132, 150);
  lblGAPNumber = NewLabel(gbCompanyData2, "lblGAPNumber", "Kontrollnummer:", 310, 36, 90);
  cbGAP = new TComboBox(gbCompanyData2);
  cbGAP->setObjectName("cbGAP");
  cbGAP->addItems({"GAP", "GSP"});
  cbGAP->setCurrentIndex(0);
  cbGAP->setGeometry(404, 31, 64, 22);
  medtGAPControlNumber =
      ControlNumberEdit("medtGAPControlNumber", ">cc-c-cc-cccc;1;_", gbCompanyData2, 476, 124);

  btnAbbrechen = new QPushButton("OK", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(596, 432, 75, 25);
  btnOk = new QPushButton("OK", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(596, 432, 75, 25);
  btnOk->hide();
  for (QPushButton* button : {btnAbbrechen, btnOk}) button->setAutoDefault(false);

  QWidget* order[] = {edtCompanyName, edtStreet,
                      edtZIP,         edtCity,
                      edtPhone,       edtFAX,
                      edtMail,        medtAUControlNumber,
                      cbGAP,          medtGAPControlNumber,
                      btnAbbrechen,   btnOk};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

// Locks the address edits but leaves both control numbers and the GAP choice open. Nothing in the
// form switches back, so an instance stays in this mode.
void TfrmCompanyData::controlNumberUpdateMode() {
  ControlNumberMode = true;
  for (TEdit* edit : {edtCity, edtCompanyName, edtFAX, edtMail, edtPhone, edtStreet, edtZIP})
    edit->setEnabled(false);
  btnAbbrechen->hide();
  btnAbbrechen->setEnabled(false);
  btnOk->show();
  setWindowTitle("VUMO Betriebsdaten - Kontrollnummer");
}

// A failed read returns before any field is set or checked. A missing row skips only the filling,
// so a first entry still gets the visibility setup and starts with its required fields marked red.
void TfrmCompanyData::FormShow() {
  Company.ID = 1;
  const TLoadResult found = Company.Load();
  const bool loaded = static_cast<bool>(found);
  // No row yet is a first entry; a row that cannot be read is not.
  if (found.IsFailed()) {
    CloseAfterFailedLoad("Die Firmendaten konnten nicht geladen werden.");
    return;
  }
  if (loaded) {
    edtCompanyName->setText(QString::fromStdString(Company.Name));
    edtStreet->setText(QString::fromStdString(Company.Street));
    edtZIP->setText(QString::fromStdString(Company.ZIP));
    edtCity->setText(QString::fromStdString(Company.City));
    edtPhone->setText(QString::fromStdString(Company.Phone));
    edtFAX->setText(QString::fromStdString(Company.Fax));
    edtMail->setText(QString::fromStdString(Company.EMail));
    medtAUControlNumber->SetText(Company.AUControlNumber);
    medtGAPControlNumber->SetText(Company.GAPControlNumber);
    // The column holds the combo index as text: 1 selects GSP, while 0, blank or unreadable text
    // selects GAP.
    const int index = StrToIntDef(Trim(Company.GAPorGSP), 0);
    cbGAP->setCurrentIndex(index == 1 ? 1 : 0);
  }
  AUNumberChanged = false;

  // A blank or unreadable setting counts as 0 and hides the three GAP controls; checkCompleteness
  // then skips their number.
  const bool gapShown = StrToIntDef(Trim(GetConfigValue("GAPActivated")), 0) != 0;
  lblGAPNumber->setVisible(gapShown);
  cbGAP->setVisible(gapShown);
  medtGAPControlNumber->setVisible(gapShown);

  checkCompleteness(true);
}

// Resets the labels first, so a field corrected since the last call loses its red mark. Gaps are
// collected under their captions, then marked and reported together.
bool TfrmCompanyData::checkCompleteness(bool silent) {
  for (QLabel* label :
       {lblCompanyName, lblStreet, lblZIPCity, lblPhone, lblFax, lblMail, lblAUNumber, lblGAPNumber})
    SetFontColor(label, clWindowText);

  auto empty = [](const TEdit* edit) { return Trim(edit->text().toStdString()).empty(); };
  std::map<std::string, QLabel*> missing;  // ordered by the names' bytes
  if (empty(edtCompanyName)) missing["Firmenname"] = lblCompanyName;
  if (empty(edtStreet)) missing["Straße"] = lblStreet;
  if (empty(edtZIP)) missing["PLZ"] = lblZIPCity;
  if (empty(edtCity)) missing["Ort"] = lblZIPCity;
  if (empty(edtPhone)) missing["Telefon"] = lblPhone;
  if (empty(edtFAX)) missing["Fax"] = lblFax;
  const std::string mail = Trim(edtMail->text().toStdString());
  if (mail.empty() || !isValidEMail(mail)) missing["E-Mail"] = lblMail;
  const std::string au = Trim(medtAUControlNumber->Text());
  // A changed number must have the full format; an unchanged one only has to be non-empty, so a
  // stored number in another form does not block saving an address. Blanks and hyphens are
  // stripped because they alone are no number.
  if (AUNumberChanged ? !IsValidControlNumber(au) : ReplaceAll(ReplaceAll(au, " ", ""), "-", "").empty())
    missing["AU-Kontrollnummer"] = lblAUNumber;
  // isHidden reflects the setVisible call in FormShow; isVisible would also be false while the
  // window itself is not yet on screen.
  if (!medtGAPControlNumber->isHidden() && !NamesGAPControlNumber(medtGAPControlNumber->Text()))
    missing["GAP- / GSP-Kontrollnummer"] = lblGAPNumber;

  if (missing.empty()) return true;
  std::string message = "Bitte füllen Sie folgende Felder vollständig aus:\n\n";
  for (const auto& [name, label] : missing) {
    SetFontColor(label, clRed);
    message += "- " + name + "\n";
  }
  if (!silent) MessageDlg(message, mtInformation, mbOK);
  return false;
}

// Checks the entries first, then reads the row afresh, so the comparison and the choice between
// update and insert rest on what is stored now, not on what FormShow loaded.
bool TfrmCompanyData::saveCompanyData() {
  const std::string typedAU = AnsiUpperCase(Trim(medtAUControlNumber->Text()));
  // Compared trimmed and in upper case, so de-1 retyped as DE-1 is no change. The flag is not
  // reset in this method: after a failed save, the retry still demands the full format.
  if (AnsiUpperCase(Trim(Company.AUControlNumber)) != typedAU) AUNumberChanged = true;
  if (!checkCompleteness(false)) return false;

  Company.ID = 1;
  const TLoadResult stored = Company.Load();
  if (stored.IsFailed()) {  // the row may exist: no second one
    MessageDlg(WithFailureCause("Aktualisierung der Firmendaten fehlgeschlagen."), mtError, mbOK);
    return false;
  }
  const bool found = static_cast<bool>(stored);
  // Starting from a copy of the stored row keeps members that the window does not show.
  TCompany entered(Company);
  entered.Name = edtCompanyName->text().toStdString();
  entered.Street = edtStreet->text().toStdString();
  entered.ZIP = edtZIP->text().toStdString();
  entered.City = edtCity->text().toStdString();
  entered.Phone = edtPhone->text().toStdString();
  entered.Fax = edtFAX->text().toStdString();
  entered.EMail = edtMail->text().toStdString();
  entered.AUControlNumber = typedAU;
  entered.GAPControlNumber = AnsiUpperCase(medtGAPControlNumber->Text());
  entered.GAPorGSP = std::to_string(cbGAP->currentIndex());

  if (found) {
    // Compares with the exact stored text: a blank GAPorGSP is shown as GAP but becomes "0" in
    // entered, so it counts as a change and is written.
    const bool changed =
        entered.Name != Company.Name || entered.Street != Company.Street || entered.ZIP != Company.ZIP ||
        entered.City != Company.City || entered.Phone != Company.Phone || entered.Fax != Company.Fax ||
        entered.EMail != Company.EMail || entered.AUControlNumber != Company.AUControlNumber ||
        entered.GAPControlNumber != Company.GAPControlNumber || entered.GAPorGSP != Company.GAPorGSP;
    if (!changed) return true;
    Company = entered;
    if (!Company.UpdateRecord()) {
      MessageDlg(WithFailureCause("Aktualisierung der Firmendaten fehlgeschlagen."), mtError, mbOK);
      return false;
    }
    return true;
  }
  Company = entered;
  if (!Company.InsertRecord()) {
    MessageDlg(WithFailureCause("Eintragen der Firmendaten fehlgeschlagen."), mtError, mbOK);
    return false;
  }
  return true;
}

void TfrmCompanyData::btnCancelClick() {
  // Only a save that went through closes the window: what was typed is
  // never lost to a message.
  if (!saveCompanyData()) return;
  // The result is mrCancel even after a save: only btnOk yields mrOk, which the adapter's
  // ShowModal reports as true.
  setModalResult(mrCancel);
}

void TfrmCompanyData::btnOkClick() { setModalResult(mrOk); }

void TfrmCompanyData::FormKeyPress(char16_t& key) {
  // Escape takes the same path as the button, so it saves too, and the window stays open when the
  // check or the save fails.
  if (key == 27) {
    key = 0;
    // Runs also in control-number mode, where the button is hidden and disabled.
    btnCancelClick();
  }
}

// Only informs, also about an empty field; what keeps an invalid address from being stored is
// checkCompleteness.
void TfrmCompanyData::edtMailExit() {
  if (isValidEMail(edtMail->text().toStdString())) return;
  MessageDlg("Bitte geben Sie eine gültige E-Mail-Adresse ein.\nBeispiel: info@autohaus-muster.de",
             mtInformation, mbOK);
}

// A key the filters reject is dropped: it must not delete what was typed
// before it, or the number shifts into another valid-looking one.
void TfrmCompanyData::medtAUControlNumberKeyPress(char16_t& key) {
  if (key == 8) return;
  if (key == u' ' || key < 32) {
    key = 0;
    return;
  }
  // Positions 0 to 2 are the two letters and the hyphen of the mask, so a caret before 3 accepts
  // letters only: d becomes D, 5 is dropped. From 3 on only digits pass.
  if (medtAUControlNumber->SelStart() < 3) {
    if (key >= u'a' && key <= u'z') key = char16_t(key - u'a' + u'A');
    if (key < u'A' || key > u'Z') key = 0;
  } else if (key < u'0' || key > u'9') {
    key = 0;
  }
}

// Letters and digits are allowed at any position, unlike in the AU number. The ranges cut out the
// rest of printable ASCII; small letters pass this filter and are put in upper case by
// saveCompanyData.
void TfrmCompanyData::medtGAPControlNumberKeyPress(char16_t& key) {
  if (key == 8) return;
  if (key == u' ' || (key >= 1 && key <= 47) || (key >= 58 && key <= 64) || (key >= 91 && key <= 96) ||
      (key >= 123 && key <= 126))
    key = 0;
}
