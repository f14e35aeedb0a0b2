/*
 * Fills a modal list with the reminders due today and lets a double-click settle one.
 * CollectNotifications supplies the lines, each list item carries its TNotifierEntry as item data,
 * and the double-click reads that entry back to choose between the backup command, the glue seal
 * path and the opener registered for the kind. After that the list is collected afresh instead of
 * losing one row, unless a window could not be created. The opener table has to be filled before
 * the list is built, because a kind without an opener is shown disabled.
 */
#include "VUMONotifierForm.h"

#include "MainForm.h"
#include "ProgramConfigurationForm.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"

#include <QFontMetrics>
#include <QListWidgetItem>

TfrmVUMONotifier* frmVUMONotifier = nullptr;

Q_DECLARE_METATYPE(TNotifierEntry)

namespace {

constexpr int kEntryRole = Qt::UserRole;

const char* const kAskBackup = "Jetzt eine Datensicherung durchführen?";
const char* const kAskGlueSettings =
    "Die Verwaltung von KFZ-Klebesiegeln ist deaktiviert. \n\n"
    "Möchten Sie die Programmkonfiguration öffnen \n"
    "um die Verwaltung von KFZ-Klebesiegeln zu aktivieren?";

bool GlueBadgesEnabled() { return StrToIntDef(GetConfigValue("EnableGlueBadge"), 0) != 0; }

}  // namespace

// Built on the first call and handed out by reference, so what the program entry adds is what
// CanSettle and Open find.
std::map<int32_t, TNotifierOpener>& NotifierOpeners() {
  static std::map<int32_t, TNotifierOpener> openers;
  return openers;
}

TfrmVUMONotifier::TfrmVUMONotifier(QWidget* owner) : TVumoForm(owner) {
  createComponents();
  ConnectHandler(lbNotifications, &QListWidget::itemDoubleClicked, this,
                 &TfrmVUMONotifier::lbNotificationsDblClick);
  ConnectHandler(btnSchliessen, &QPushButton::clicked, this,
                 [](TfrmVUMONotifier* form) { form->setModalResult(mrOk); });
  // Filled already here, since ShowRemindersWindow counts the lines to decide whether the window
  // is shown.
  BuildNotifications();
}

void TfrmVUMONotifier::createComponents() {
  setObjectName(QStringLiteral("frmVUMONotifier"));
  setWindowTitle(QStringLiteral("VUMO Hinweise"));
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(571, 166);
  setKeyPreview(true);

  lbNotifications = new QListWidget(this);
  lbNotifications->setObjectName(QStringLiteral("lbNotifications"));
  lbNotifications->setGeometry(0, 0, 569, 129);
  lbNotifications->setSelectionMode(QAbstractItemView::SingleSelection);
  lbNotifications->setUniformItemSizes(true);
  lbNotifications->setSortingEnabled(false);

  btnSchliessen = new QPushButton(QStringLiteral("S&chließen"), this);
  btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
  btnSchliessen->setGeometry(248, 136, 75, 25);

  setTabOrder(lbNotifications, btnSchliessen);
}

// Does not clear first: a second call on its own would list the lines twice.
void TfrmVUMONotifier::BuildNotifications() {
  const QFontMetrics metrics(lbNotifications->font());
  for (const TNotification& line : CollectNotifications(Date())) {
    const QString text = QString::fromStdString(line.Text);
    auto* item = new QListWidgetItem(text);
    item->setData(kEntryRole, QVariant::fromValue(line.Entry));
    item->setSizeHint(QSize(metrics.horizontalAdvance(text) + 8, 13));
    // Shown disabled, but selectable, so a double-click on it selects it
    // and does nothing rather than settling another line.
    if (!CanSettle(line.Entry.Kind)) item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    lbNotifications->addItem(item);
  }
}

void TfrmVUMONotifier::RefreshNotifications() {
  lbNotifications->clear();
  BuildNotifications();
}

std::optional<TNotifierEntry> TfrmVUMONotifier::Entry(int row) const {
  const QListWidgetItem* item = lbNotifications->item(row);
  if (!item) return std::nullopt;
  return item->data(kEntryRole).value<TNotifierEntry>();
}

// Asked when a line is drawn and again on the double-click, as the command or the table may have
// changed. An opener that is registered but empty counts as none.
bool TfrmVUMONotifier::CanSettle(int32_t kind) {
  if (kind == kNotifyBackup) return frmMain && frmMain->CommandEnabled(TMainCommand::Datensicherung);
  const auto found = NotifierOpeners().find(kind);
  return found != NotifierOpeners().end() && found->second;
}

void TfrmVUMONotifier::lbNotificationsDblClick() {
  const QListWidgetItem* item = lbNotifications->currentItem();
  // The current item can be unselected; then there is nothing to settle.
  if (!item || !item->isSelected()) return;
  const TNotifierEntry entry = item->data(kEntryRole).value<TNotifierEntry>();
  if (!CanSettle(entry.Kind)) return;
  switch (entry.Kind) {
    case kNotifyBackup:
      if (MessageDlg(kAskBackup, mtConfirmation, mbYesNo) == mrYes) frmMain->miDatensicherungClick();
      break;
    case kNotifyGlueBadges:
      // Returning skips the refresh, so the list stays as it is; a break leads to it.
      if (!SettleGlueBadges()) return;
      break;
    default:
      if (!Open(entry.Kind, entry.ID)) return;
      break;
  }
  RefreshNotifications();
}

// True also when the user declines or leaves the setting off, so the list is still collected
// again.
bool TfrmVUMONotifier::SettleGlueBadges() {
  // Glue seals may have been switched off since the list was collected.
  if (!GlueBadgesEnabled()) {
    if (MessageDlg(kAskGlueSettings, mtInformation, mbYesNo) != mrYes) return true;
    // mrNone stands for a dialog that was not created. With other results the setting itself is
    // read again, not the way the dialog was closed.
    if (ShowModalForm(frmProgramConfiguration, [this] { return new TfrmProgramConfiguration(this); }) ==
        mrNone)
      return false;
    if (!GlueBadgesEnabled()) return true;
  }
  return Open(kNotifyGlueBadges, 0);
}

// at() throws for a kind without an entry, so call this only after CanSettle.
bool TfrmVUMONotifier::Open(int32_t kind, int32_t id) {
  // A copy: the window it opens may change the table.
  const TNotifierOpener opener = NotifierOpeners().at(kind);
  return opener(*this, id);
}

void TfrmVUMONotifier::FormKeyPress(char16_t& key) {
  if (key == 27) setModalResult(mrCancel);
}

// The window is created, and the reminders collected, before the count is tested.
void ShowRemindersWindow(TfrmMain& main) {
  ShowModalForm(
      frmVUMONotifier, [&main] { return new TfrmVUMONotifier(&main); },
      [](TfrmVUMONotifier& form) { return form.lbNotifications->count() > 0; });
}
