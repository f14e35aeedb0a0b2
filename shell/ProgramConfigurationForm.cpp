/*
 * Builds and runs the modal settings dialog: it shows the stored configuration, lets the user edit
 * it and writes it back as one set of texts. Most settings pass through two tables that pair a
 * configuration key with its control, and loading and saving both walk these tables; the glue
 * badge bits and the import flag are handled beside them. Loading reads ConfigMap into the
 * controls, saving puts the controls into a copy of it and hands that to SaveConfiguration, so
 * edits have no effect until a save succeeds. The handlers are connected before the first load,
 * and controlsFilled tells them whether a change comes from the load or from the user.
 */
#include "ProgramConfigurationForm.h"

#include "AppPaths.h"
#include "Controls.h"
#include "FailureCause.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"
#include "Vumoentry.h"
#include "Vumoenvironment.h"
#include "Vumoutils.h"

#include <QApplication>
#include <QRegularExpressionValidator>

#include <filesystem>
#include <system_error>

TfrmProgramConfiguration* frmProgramConfiguration = nullptr;

namespace {

// What an emptied number field saves: the factory configuration's values.
// The readers convert these settings strictly, so an empty text would switch
// the backup, the reminders or the import off for the whole session.
constexpr const char* kDefaultAutoBackupInterval = "7";
// storeControls writes these defaults without a further check, so each must itself be digits only,
// and at most three of them to fit the field that shows it at the next load.
constexpr const char* kDefaultBackupWarnInterval = "14";
constexpr const char* kDefaultWarnGlueBadgeInventoryValue = "0";
constexpr const char* kDefaultWarnTrainingDays = "30";
constexpr const char* kDefaultWarnServiceDays = "14";
constexpr const char* kDefaultWarnCalibrationDays = "14";
constexpr const char* kDefaultWarnAUBadgeInventoryValue = "10";
constexpr const char* kDefaultWarnGAPBadgeInventoryValue = "15";
constexpr const char* kDefaultWarnParticleBadgeInventoryValue = "10";

// The startup link is created and deleted under this one name. With a changed name, unticking the
// autostart box would no longer find a link made under the former one.
const char* const kAutoStartName = "VUMO";

// A flag or bit-set text as an integer; a text that is no number counts as 0,
// so one broken value cannot keep the dialog from opening.
int ConfigInt(const std::string& text) { return StrToIntDef(text, 0); }

// Empty text is not a number here, although the loop alone would accept it. storeControls relies
// on this to replace an emptied number field with its default.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A number field: at most three characters, digits only, also when text is
// pasted (the validator refuses such a change as a whole).
TEdit* NumberEdit(QWidget* parent, const char* name, int left, int top) {
  // Three digits limit the value to 0 to 999. The validator governs what the user types or pastes,
  // but not setText, so a stored text that is no number can still reach the field when it is
  // loaded; storeControls therefore checks the digits again.
  TEdit* edit = NewEdit(parent, name, left, top, 33);
  edit->setMaxLength(3);
  // The edit is the validator's parent and deletes it along with itself.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
  edit->setText("0");
  return edit;
}

}  // namespace

// The order matters: the handlers need the controls, and fillControls changes boxes whose handlers
// are already connected. That is why it lowers controlsFilled while it works.
TfrmProgramConfiguration::TfrmProgramConfiguration(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  connectHandlers();
  fillControls();
}

// Lays out everything at fixed pixel positions, relative to the group box, page or window that is
// the control's parent. The parent also owns the control, so the labels and group boxes kept only
// in local variables need no deletion here. Controls used by other methods are stored in members
// and carry the member's name as object name.
void TfrmProgramConfiguration::createComponents() {
  setObjectName("frmProgramConfiguration");
  setWindowTitle("Programmkonfiguration");
  setWindowFlags(kFixedDialogFlags);
  // Lets the form see keys ahead of the focused control, so that FormKeyPress gets Escape
  // whichever field is being edited.
  setKeyPreview(true);

  pcTabs = new QTabWidget(this);
  pcTabs->setObjectName("pcTabs");
  pcTabs->setGeometry(8, 8, 600, 332);
  // The pages are created without a parent; addTab below hands them over to the tab widget, which
  // then owns them.
  TabSheet1 = new QWidget;
  TabSheet1->setObjectName("TabSheet1");
  TabSheet2 = new QWidget;
  TabSheet2->setObjectName("TabSheet2");
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName("TabSheet3");
  pcTabs->addTab(TabSheet1, "Allgemeine Einstellungen");
  pcTabs->addTab(TabSheet2, "Erinnerungen/Warnungseinstellungen");
  pcTabs->addTab(TabSheet3, "Zusatzmodule");

  // Page 1: folders and program settings.
  auto* gbDirs = new QGroupBox("Standardverzeichnisse", TabSheet1);
  gbDirs->setGeometry(6, 4, 580, 50);
  NewLabel(gbDirs, nullptr, "Verzeichnis für Datensicherung", 12, 24, 180);
  edtBackupDir = NewEdit(gbDirs, "edtBackupDir", 200, 20, 340);
  sbtnSelectBackupDir = NewToolButton(gbDirs, "sbtnSelectBackupDir", "...", 546, 20);

  auto* gbImport = new QGroupBox("Importverzeichnisse der AU-Daten", TabSheet1);
  gbImport->setGeometry(6, 58, 580, 70);
  NewLabel(gbImport, nullptr, "AU-Daten im TAB- oder AWN-Format", 12, 24, 185);
  edtTABFileDir = NewEdit(gbImport, "edtTABFileDir", 200, 20, 340);
  sbtnSelectTABFileDir = NewToolButton(gbImport, "sbtnSelectTABFileDir", "...", 546, 20);
  chkTABImport = NewCheckBox(gbImport, "chkTABImport", "TAB-/AWN-Import aktivieren", 200, 46, 300);

  auto* gbProgram = new QGroupBox("Programmeinstellungen", TabSheet1);
  gbProgram->setGeometry(6, 132, 580, 166);
  chkCheckForUpdates =
      NewCheckBox(gbProgram, "chkCheckForUpdates", "Bei Programmstart auf VUMO Updates prüfen", 12, 20, 550);
  chkAutoStart = NewCheckBox(gbProgram, "chkAutoStart", "VUMO beim Systemstart starten", 12, 40, 550);
  // Box, number field and label read as one sentence across the row, for example "alle 7 Tage".
  // Moving one of them means moving all three.
  chkAutoBackup =
      NewCheckBox(gbProgram, "chkAutoBackup", "Automatische Datensicherung durchführen alle ", 12, 60, 250);
  edtBackupInterval = NumberEdit(gbProgram, "edtBackupInterval", 264, 58);
  NewLabel(gbProgram, nullptr, "Tage", 302, 62, 40);
  chkEnableGlueBadgeParticle = NewCheckBox(gbProgram, "chkEnableGlueBadgeParticle",
                                           "KFZ Klebesiegel für Feinstaubplaketten verwalten", 12, 82, 550);
  chkEnableGlueBadgeAU = NewCheckBox(gbProgram, "chkEnableGlueBadgeAU",
                                     "KFZ Klebesiegel für AU Ausdrucke verwalten", 12, 102, 550);
  chkAlwaysAssignAUBadge = NewCheckBox(
      gbProgram, "chkAlwaysAssignAUBadge",
      "Beim Import von nicht bestandenen Prüfungen wird das AU-Nachweissiegel automatisch zugeteilt", 12, 122,
      560);
  // By its caption a ticked box permits duplicate imports, while the key it is stored under speaks
  // of ignoring duplicates. Ticked is saved as "1" under that key, so go by the caption when
  // changing either side.
  cbxIgnoreDuplicateImport =
      NewCheckBox(gbProgram, "cbxIgnoreDuplicateImport", "Import doppelter AUs erlauben", 12, 142, 550);

  // Page 2: stock warnings on the left, reminders on the right.
  auto* gbStock = new QGroupBox("Warnen bei Plakettenmindestbestand", TabSheet2);
  gbStock->setGeometry(6, 4, 250, 136);
  NewLabel(gbStock, nullptr, "Plakettentyp", 12, 20, 120);
  NewLabel(gbStock, nullptr, "Anzahl", 190, 20, 50);
  chkWarnGlueBadgeInventory =
      NewCheckBox(gbStock, "chkWarnGlueBadgeInventory", "KFZ Klebesiegel", 12, 40, 170);
  edtWarnGlueBadgeInventoryValue = NumberEdit(gbStock, "edtWarnGlueBadgeInventoryValue", 190, 38);
  chkWarnAUBadgeInventory = NewCheckBox(gbStock, "chkWarnAUBadgeInventory", "AU Nachweissiegel", 12, 64, 170);
  edtWarnAUBadgeInventoryValue = NumberEdit(gbStock, "edtWarnAUBadgeInventoryValue", 190, 62);
  chkWarnParticleBadgeInventory =
      NewCheckBox(gbStock, "chkWarnParticleBadgeInventory", "Feinstaubplaketten", 12, 88, 170);
  edtWarnParticleBadgeInventoryValue = NumberEdit(gbStock, "edtWarnParticleBadgeInventoryValue", 190, 86);
  // This box and its number field are shown only while the GAP module is active; FormShow and
  // cbGAPActivateClick switch the two together.
  chkWarnGAPBadgeInventory =
      NewCheckBox(gbStock, "chkWarnGAPBadgeInventory", "GAP- / GSP-Nachweissiegel", 12, 112, 170);
  edtWarnGAPBadgeInventoryValue = NumberEdit(gbStock, "edtWarnGAPBadgeInventoryValue", 190, 110);

  auto* gbReminders = new QGroupBox("Erinnerungseinstellungen", TabSheet2);
  gbReminders->setGeometry(262, 4, 324, 136);
  chkBackupWarn = NewCheckBox(gbReminders, "chkBackupWarn", "An Datensicherung erinnern alle", 12, 24, 185);
  edtBackupWarnInterval = NumberEdit(gbReminders, "edtBackupWarnInterval", 200, 22);
  NewLabel(gbReminders, nullptr, "Tage", 238, 26, 84);
  chkWarnTraining = NewCheckBox(gbReminders, "chkWarnTraining", "An Schulung erinnern", 12, 50, 185);
  edtWarnTrainingDays = NumberEdit(gbReminders, "edtWarnTrainingDays", 200, 48);
  NewLabel(gbReminders, nullptr, "Tage vor Termin", 238, 52, 84);
  chkWarnService = NewCheckBox(gbReminders, "chkWarnService", "An Wartung erinnern", 12, 76, 185);
  edtWarnServiceDays = NumberEdit(gbReminders, "edtWarnServiceDays", 200, 74);
  NewLabel(gbReminders, nullptr, "Tage vor Termin", 238, 78, 84);
  chkWarnCalibration = NewCheckBox(gbReminders, "chkWarnCalibration", "An Eichung erinnern", 12, 102, 185);
  edtWarnCalibrationDays = NumberEdit(gbReminders, "edtWarnCalibrationDays", 200, 100);
  NewLabel(gbReminders, nullptr, "Tage vor Termin", 238, 104, 84);

  // Page 3: the add-on modules.
  gbModule = new QGroupBox("Zusatzmodule", TabSheet3);
  gbModule->setObjectName("gbModule");
  gbModule->setGeometry(6, 4, 284, 50);
  cbGAPActivate = NewCheckBox(gbModule, "cbGAPActivate", "GAP / GSP aktivieren", 12, 22, 250);

  // The buttons belong to the window and not to a page, so they stay reachable whichever tab is
  // open.
  btnSpeichern = new QPushButton("&Speichern", this);
  btnSpeichern->setObjectName("btnSpeichern");
  btnSpeichern->setGeometry(8, 348, 100, 25);
  btnReset = new QPushButton("&Zurücksetzen", this);
  btnReset->setObjectName("btnReset");
  btnReset->setGeometry(114, 348, 100, 25);
  btnSchliessen = new QPushButton("S&chließen", this);
  btnSchliessen->setObjectName("btnSchliessen");
  btnSchliessen->setGeometry(508, 348, 100, 25);

  pcTabs->setCurrentIndex(0);
  // The size follows from the positions above: the tab widget ends at 8 + 600 = 608, which leaves
  // the same margin of 8 on the right, and the buttons end at 348 + 25 = 373.
  setFixedSize(616, 382);
}

// Ties the controls to the handler methods. The two folder fields are checked when they are left,
// and the nine number fields pass each typed key through a handler that ends in filterDigitKey.
void TfrmProgramConfiguration::connectHandlers() {
  ConnectHandler(sbtnSelectBackupDir, &QToolButton::clicked, this,
                 &TfrmProgramConfiguration::sbtnSelectBackupDirClick);
  ConnectHandler(sbtnSelectTABFileDir, &QToolButton::clicked, this,
                 &TfrmProgramConfiguration::sbtnSelectTABFileDirClick);
  ConnectExit(edtBackupDir, [this] { edtBackupDirExit(); });
  ConnectExit(edtTABFileDir, [this] { edtTABFileDirExit(); });
  ConnectHandler(chkEnableGlueBadgeAU, &TCheckBox::OnClick, this,
                 &TfrmProgramConfiguration::chkEnableGlueBadgeAUClick);
  ConnectHandler(cbGAPActivate, &TCheckBox::OnClick, this, &TfrmProgramConfiguration::cbGAPActivateClick);
  ConnectHandler(chkTABImport, &TCheckBox::OnClick, this, &TfrmProgramConfiguration::chkTABImportClick);
  ConnectHandler(btnReset, &QPushButton::clicked, this, &TfrmProgramConfiguration::btnResetClick);
  ConnectHandler(btnSpeichern, &QPushButton::clicked, this, &TfrmProgramConfiguration::btnSpeichernClick);
  ConnectHandler(btnSchliessen, &QPushButton::clicked, this, &TfrmProgramConfiguration::btnSchliessenClick);
  edtBackupInterval->OnKeyPress = [this](char16_t& key) { edtBackupIntervalKeyPress(key); };
  edtBackupWarnInterval->OnKeyPress = [this](char16_t& key) { edtBackupWarnIntervalKeyPress(key); };
  edtWarnTrainingDays->OnKeyPress = [this](char16_t& key) { edtWarnTrainingDaysKeyPress(key); };
  edtWarnServiceDays->OnKeyPress = [this](char16_t& key) { edtWarnServiceDaysKeyPress(key); };
  edtWarnCalibrationDays->OnKeyPress = [this](char16_t& key) { edtWarnCalibrationDaysKeyPress(key); };
  edtWarnGlueBadgeInventoryValue->OnKeyPress = [this](char16_t& key) {
    edtWarnGlueBadgeInventoryValueKeyPress(key);
  };
  edtWarnAUBadgeInventoryValue->OnKeyPress = [this](char16_t& key) {
    edtWarnAUBadgeInventoryValueKeyPress(key);
  };
  edtWarnParticleBadgeInventoryValue->OnKeyPress = [this](char16_t& key) {
    edtWarnParticleBadgeInventoryValueKeyPress(key);
  };
  edtWarnGAPBadgeInventoryValue->OnKeyPress = [this](char16_t& key) {
    edtWarnGAPBadgeInventoryValueKeyPress(key);
  };
}

// One row per text setting: its key, its field and the text to save when the field holds no
// number. A null third entry marks free text, here the two folders, which is saved as it stands,
// even when empty. fillControls and storeControls both loop over this list, so a new text setting
// needs only its control and a row here. The rows hold the control pointers, so createComponents
// must have run before.
std::vector<TfrmProgramConfiguration::TTextKey> TfrmProgramConfiguration::textKeys() const {
  return {
      {"BackupDir", edtBackupDir, nullptr},
      {"TABFileDir", edtTABFileDir, nullptr},
      {"AutoBackupInterval", edtBackupInterval, kDefaultAutoBackupInterval},
      {"BackupWarnInterval", edtBackupWarnInterval, kDefaultBackupWarnInterval},
      {"WarnGlueBadgeInventoryValue", edtWarnGlueBadgeInventoryValue, kDefaultWarnGlueBadgeInventoryValue},
      {"WarnTrainingDays", edtWarnTrainingDays, kDefaultWarnTrainingDays},
      {"WarnServiceDays", edtWarnServiceDays, kDefaultWarnServiceDays},
      {"WarnCalibrationDays", edtWarnCalibrationDays, kDefaultWarnCalibrationDays},
      {"WarnAUBadgeInventoryValue", edtWarnAUBadgeInventoryValue, kDefaultWarnAUBadgeInventoryValue},
      {"WarnGAPBadgeInventoryValue", edtWarnGAPBadgeInventoryValue, kDefaultWarnGAPBadgeInventoryValue},
      {"WarnParticleBadgeInventoryValue", edtWarnParticleBadgeInventoryValue,
       kDefaultWarnParticleBadgeInventoryValue},
  };
}

// One row per plain on/off setting, saved as "1" or "0". Only the number 1 ticks a box on loading;
// a missing key, broken text or a value such as 2 leaves it clear. EnableGlueBadge and AUImport
// are absent because they are read bit by bit.
std::vector<TfrmProgramConfiguration::TFlagKey> TfrmProgramConfiguration::flagKeys() const {
  return {
      {"BackupWarn", chkBackupWarn},
      {"WarnGlueBadgeInventory", chkWarnGlueBadgeInventory},
      {"WarnTraining", chkWarnTraining},
      {"WarnService", chkWarnService},
      {"WarnCalibration", chkWarnCalibration},
      {"AutoBackup", chkAutoBackup},
      {"WarnAUBadgeInventory", chkWarnAUBadgeInventory},
      {"WarnGAPBadgeInventory", chkWarnGAPBadgeInventory},
      {"WarnParticleBadgeInventory", chkWarnParticleBadgeInventory},
      {"CheckForUpdates", chkCheckForUpdates},
      {"AlwaysAssignAUBadge", chkAlwaysAssignAUBadge},
      {"AutoStart", chkAutoStart},
      {"GAPActivated", cbGAPActivate},
      {"ignoreDuplicatedAUImport", cbxIgnoreDuplicateImport},
  };
}

// Overwrites every setting control from ConfigMap and so discards unsaved edits; the constructor
// and the reset button both use it.
void TfrmProgramConfiguration::fillControls() {
  // While this is false, chkEnableGlueBadgeAUClick returns at once. Otherwise loading a
  // configuration with that box ticked could put its question to the user.
  controlsFilled = false;
  AnsiStringHash configuration = ConfigMap;  // a missing key reads as empty text
  // A missing number shows as an empty field, not as its default; the default comes in on saving.
  // Without a BackupWarnInterval key, for instance, the field is empty and the next save stores
  // "14".
  for (const TTextKey& text : textKeys()) text.edit->setText(QString::fromStdString(configuration[text.key]));
  for (const TFlagKey& flag : flagKeys()) flag.box->setChecked(ConfigInt(configuration[flag.key]) == 1);
  // One number holds both boxes: bit 1 is the particle badge box, bit 2 the AU box. A stored 2
  // ticks only the AU box, 3 ticks both, and 0 or unreadable text ticks neither.
  const int glueBadges = ConfigInt(configuration["EnableGlueBadge"]);
  chkEnableGlueBadgeParticle->setChecked((glueBadges & 1) == 1);
  chkEnableGlueBadgeAU->setChecked((glueBadges & 2) == 2);
  controlsFilled = true;
  // Only the lowest bit counts: 1 and 3 tick the box, 0 and 2 leave it clear.
  chkTABImport->setChecked((ConfigInt(configuration["AUImport"]) & 1) == 1);
  // Called directly so that the folder field is right even when setting the box changed nothing
  // and raised no click.
  updateImportDirEnabled();
}

// The import folder can be edited only while the import is ticked. Disabling the field keeps its
// text, and storeControls saves that text all the same.
void TfrmProgramConfiguration::updateImportDirEnabled() {
  edtTABFileDir->setEnabled(chkTABImport->isChecked());
}

// Setting the key to 0 swallows the keystroke. The sender plays no part, so the result is the same
// for every number field.
void TfrmProgramConfiguration::filterDigitKey(QObject* sender, char16_t& key) {
  (void)sender;
  // 8 is the backspace character, which must get through or typed digits could not be deleted from
  // the keyboard this way.
  if (key == 8 || (key >= u'0' && key <= u'9')) return;
  key = 0;
}

// On showing, the GAP stock warning follows the saved setting, not the box on the third page; from
// then on cbGAPActivateClick follows the box. Only visibility changes: hidden controls are still
// loaded and saved.
void TfrmProgramConfiguration::FormShow() {
  const bool gap = ConfigInt(GetConfigValue("GAPActivated")) == 1;
  chkWarnGAPBadgeInventory->setVisible(gap);
  edtWarnGAPBadgeInventoryValue->setVisible(gap);
}

// 27 is Escape. The key is consumed and the close button clicked, so both ways of leaving run the
// same code.
void TfrmProgramConfiguration::FormKeyPress(char16_t& key) {
  if (key == 27) {
    key = 0;
    btnSchliessen->click();
  }
}

// The field's text goes in as the starting folder, and the field then receives whatever the path
// variable holds after the call. The folder check is not run here; it belongs to leaving the
// field.
void TfrmProgramConfiguration::sbtnSelectBackupDirClick() {
  std::string path = edtBackupDir->text().toStdString();
  SelectDirectory("Standard Backup Verzeichnis auswählen...", path);
  edtBackupDir->setText(QString::fromStdString(path));
}

void TfrmProgramConfiguration::sbtnSelectTABFileDirClick() {
  std::string path = edtTABFileDir->text().toStdString();
  SelectDirectory("TAB Importverzeichnis für AU Daten auswählen...", path);
  edtTABFileDir->setText(QString::fromStdString(path));
}

void TfrmProgramConfiguration::edtBackupDirExit() { checkFolder(edtBackupDir); }

void TfrmProgramConfiguration::edtTABFileDirExit() { checkFolder(edtTABFileDir); }

// Marks a folder field by whether its folder can be reached. A usable folder gets the normal
// background back, which also clears an earlier red. Otherwise the user chooses: Yes returns to
// the field with its colour unchanged, any other answer turns it red. Red is only a mark, since
// storeControls saves the text regardless of it.
void TfrmProgramConfiguration::checkFolder(TEdit* edit) {
  const std::string path = edit->text().toStdString();
  std::error_code error;
  QPalette palette = edit->palette();
  // Empty text is treated like an unreachable folder, so leaving the field blank raises the
  // question too. With the error_code overload, a failed lookup, such as a missing drive, returns
  // false instead of throwing.
  if (!path.empty() && std::filesystem::is_directory(path, error)) {
    palette.setColor(QPalette::Base, QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(palette);
    return;
  }
  const int answer =
      MessageDlg("Auf das Verzeichnis \"" + path + "\" kann nicht zugegriffen werden! Korrigieren?",
                 mtConfirmation, mbYesNo);
  if (answer == mrYes) {
    edit->setFocus();
    return;
  }
  palette.setColor(QPalette::Base, Qt::red);
  edit->setPalette(palette);
}

// Asks for confirmation only when the user ticks the box, not while the controls are being loaded
// or when it is unticked.
void TfrmProgramConfiguration::chkEnableGlueBadgeAUClick() {
  if (!controlsFilled || !chkEnableGlueBadgeAU->isChecked()) return;
  const int answer = MessageDlg(
      "Diese Option dient nicht zur Verwaltung roter Klebenachweissiegel. Die Verwaltung dieser Siegel wird "
      "von VUMO "
      "nicht unterstützt. Sind Sie sicher dass Sie diese Funktion aktivieren möchten?",
      mtInformation, mbYesNo);
  // Unticking may bring the handler back in, but that second call ends at the isChecked test
  // above, so the question is not repeated.
  if (answer == mrNo) chkEnableGlueBadgeAU->setChecked(false);
}

// Shows or hides the GAP stock warning as soon as the box changes, before anything is saved.
void TfrmProgramConfiguration::cbGAPActivateClick() {
  const bool gap = cbGAPActivate->isChecked();
  chkWarnGAPBadgeInventory->setVisible(gap);
  edtWarnGAPBadgeInventoryValue->setVisible(gap);
}

void TfrmProgramConfiguration::chkTABImportClick() { updateImportDirEnabled(); }

// Goes back to the configuration in ConfigMap, not to the factory defaults. Any answer but OK
// leaves the edits alone.
void TfrmProgramConfiguration::btnResetClick() {
  if (MessageDlg(
          "Änderungen verwerfen und Einstellungen auf momentan gespeicherte Konfiguration zurücksetzen?",
          mtConfirmation, mbOKCancel) == mrOk)
    fillControls();
}

// Turns the controls back into configuration texts and saves them; returns whether the save
// succeeded. It starts from a copy of the current configuration so that settings without a control
// in this dialog are carried over unchanged.
bool TfrmProgramConfiguration::storeControls() {
  AnsiStringHash configuration = ConfigMap;
  // The reverse of the bit test in fillControls: particle box alone gives "1", AU box alone "2",
  // both "3", neither "0".
  configuration["EnableGlueBadge"] = std::to_string((chkEnableGlueBadgeParticle->isChecked() ? 1 : 0) |
                                                    (chkEnableGlueBadgeAU->isChecked() ? 2 : 0));
  for (const TTextKey& text : textKeys()) {
    std::string value = text.edit->text().toStdString();
    // Applies to number fields only. An emptied AutoBackupInterval is saved as "7", whereas an
    // entered "0" consists of digits and stays "0".
    if (text.emptyValue && !AllDigits(value)) value = text.emptyValue;
    configuration[text.key] = value;
  }
  for (const TFlagKey& flag : flagKeys()) configuration[flag.key] = flag.box->isChecked() ? "1" : "0";
  configuration["AUImport"] = chkTABImport->isChecked() ? "1" : "0";

  const bool saved = SaveConfiguration(configuration);
  // The autostart entry follows the box only once the setting is stored.
  if (saved) {
    // CSIDL_STARTUP is the Windows folder whose links are started at logon. The link points to the
    // running program's own file.
    if (chkAutoStart->isChecked())
      CreateShellLink(GetAppFileName(), kAutoStartName, CSIDL_STARTUP);
    else
      DeleteShellLink(kAutoStartName, CSIDL_STARTUP);
  }
  // The folder flags of the import and the backups describe the folders now configured.
  environmentProblems = GetEnvironmentProblems();
  // The environment check above runs after a failed save as well, but btnSpeichernClick looks at
  // its result only when this returns true.
  return saved;
}

// A successful save is confirmed, followed by a second message if the new settings have problems,
// and then the window closes. After a failed save it stays open with the entries intact, so the
// user can try again.
void TfrmProgramConfiguration::btnSpeichernClick() {
  if (storeControls()) {
    MessageDlg("Die VUMO Konfiguration wurde aktualisiert.", mtInformation, mbOK);
    // What the check finds in the new settings, as the start would tell it.
    if (environmentProblems != 0) MessageDlg(EnvironmentProblemsText(environmentProblems), mtError, mbOK);
    // The same result as the close button gives, so a caller cannot tell from the modal result
    // whether anything was saved.
    setModalResult(mrCancel);
  } else {
    MessageDlg(WithFailureCause("Das Speichern der VUMO Konfiguration schlug fehl."), mtError, mbOK);
  }
}

// Leaves without saving and without asking, even if entries were changed.
void TfrmProgramConfiguration::btnSchliessenClick() { setModalResult(mrCancel); }

// This and the handlers below differ only in the field they pass on; the rule for permitted keys
// lives in filterDigitKey, and a change there reaches all nine fields.
void TfrmProgramConfiguration::edtBackupIntervalKeyPress(char16_t& key) {
  filterDigitKey(edtBackupInterval, key);
}
void TfrmProgramConfiguration::edtBackupWarnIntervalKeyPress(char16_t& key) {
  filterDigitKey(edtBackupWarnInterval, key);
}
void TfrmProgramConfiguration::edtWarnTrainingDaysKeyPress(char16_t& key) {
  filterDigitKey(edtWarnTrainingDays, key);
}
void TfrmProgramConfiguration::edtWarnServiceDaysKeyPress(char16_t& key) {
  filterDigitKey(edtWarnServiceDays, key);
}
void TfrmProgramConfiguration::edtWarnCalibrationDaysKeyPress(char16_t& key) {
  filterDigitKey(edtWarnCalibrationDays, key);
}
void TfrmProgramConfiguration::edtWarnGlueBadgeInventoryValueKeyPress(char16_t& key) {
  filterDigitKey(edtWarnGlueBadgeInventoryValue, key);
}
void TfrmProgramConfiguration::edtWarnAUBadgeInventoryValueKeyPress(char16_t& key) {
  filterDigitKey(edtWarnAUBadgeInventoryValue, key);
}
void TfrmProgramConfiguration::edtWarnParticleBadgeInventoryValueKeyPress(char16_t& key) {
  filterDigitKey(edtWarnParticleBadgeInventoryValue, key);
}
void TfrmProgramConfiguration::edtWarnGAPBadgeInventoryValueKeyPress(char16_t& key) {
  filterDigitKey(edtWarnGAPBadgeInventoryValue, key);
}
