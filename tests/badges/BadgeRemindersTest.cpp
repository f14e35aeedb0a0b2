// The reminders window's badge lines open the booking dialogs the program
// entry installs; a booking that brings the stock up settles its line.
#include "AUBadgeForm.h"
#include "BadgeWindowTestSupport.h"
#include "BadgesForm.h"
#include "ParticleBadgesForm.h"
#include "VUMONotifications.h"
#include "VUMONotifierForm.h"
#include "shell/ReminderTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// Each test opens the reminders on the empty AU, GAP, seal and particulate stock of the base
// fixture, whose today is 14 March 2025. The limits are 0, for AU badges 10, so a stock of 0
// already brings a line for each kind.
class BadgeReminders : public BadgeWindowTest {
 protected:
  BadgeReminders() {
    // The other reminders go off before the badge warnings go on, because the tests address the
    // lines by row number.
    SwitchRemindersOff();
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, const char*>>{{"EnableGlueBadge", "1"},
                                                                    {"WarnGlueBadgeInventory", "1"},
                                                                    {"WarnGlueBadgeInventoryValue", "0"},
                                                                    {"WarnAUBadgeInventory", "1"},
                                                                    {"WarnAUBadgeInventoryValue", "10"},
                                                                    {"GAPActivated", "1"},
                                                                    {"WarnGAPBadgeInventory", "1"},
                                                                    {"WarnGAPBadgeInventoryValue", "0"},
                                                                    {"WarnParticleBadgeInventory", "1"},
                                                                    {"WarnParticleBadgeInventoryValue", "0"}})
      EXPECT_TRUE(SetConfigValue(key, value)) << key;
    InstallBadgeReminderOpeners();
  }
  // The openers outlive the fixture, so they are cleared here; otherwise the next test would find
  // them still installed.
  ~BadgeReminders() override { NotifierOpeners().clear(); }
};

TEST_F(BadgeReminders, EachBadgeLineOpensItsBookingDialog) {
  TfrmVUMONotifier reminders;
  const struct {
    int32_t kind;
    int32_t id;
    const char* form;
    const char* colour;
  } lines[] = {
      {kNotifyGlueBadges, 0, "TfrmGlueBadge", ""},
      {kNotifyAUBadges, 0, "TfrmAUBadge", ""},
      {kNotifyGAPBadges, 0, "TfrmGAPBadge", ""},
      {kNotifyParticleBadges, 0, "TfrmParticleBadges", "Rot"},
      {kNotifyParticleBadges, 1, "TfrmParticleBadges", "Gelb"},
      {kNotifyParticleBadges, 2, "TfrmParticleBadges", "Grün"},
  };
  // This must stop the test on a mismatch, since the loop reads one entry of the window per table
  // row.
  ASSERT_EQ(reminders.lbNotifications->count(), int(std::size(lines)));
  for (size_t row = 0; row < std::size(lines); ++row) {
    const auto& line = lines[row];
    ASSERT_EQ(reminders.Entry(int(row))->Kind, line.kind) << row;
    ASSERT_EQ(reminders.Entry(int(row))->ID, line.id) << row;
    // Forgets the dialog of the previous row, so that FormClasses() below returns one name and not
    // a growing list.
    responder.Clear();
    // Stays empty unless the particulate dialog opens, which matches the "" of the other kinds in
    // the table.
    std::string colour;
    responder.AnswerForm([&](QDialog& dialog) {
      EXPECT_EQ(dialog.parentWidget(), &reminders) << row;
      if (auto* particle = dynamic_cast<TfrmParticleBadges*>(&dialog))
        colour = particle->cbBadgeColor->currentText().toStdString();
    });
    reminders.lbNotifications->setCurrentRow(int(row));
    reminders.lbNotificationsDblClick();
    EXPECT_EQ(FormClasses(), Strings{line.form}) << row;
    EXPECT_EQ(colour, line.colour) << row;
  }
}

TEST_F(BadgeReminders, AReceiptOfAUBadgesSettlesTheirLine) {
  TfrmVUMONotifier reminders;
  ASSERT_EQ(reminders.Entry(1)->Kind, kNotifyAUBadges);
  // Registered before the double-click, because the booking dialog is modal and the click does not
  // return until it has closed.
  OnNextWindow<TfrmAUBadge>([](TfrmAUBadge& f) {
    f.cbBadgeYear->setCurrentIndex(f.cbBadgeYear->findText("2025"));
    // A receipt of 20 takes the stock from 0 to 20, above the limit of 10; a smaller one such as 5
    // would stay below it.
    f.edtBadgeCount->setText("20");
    f.btnOk->click();
  });
  reminders.lbNotifications->setCurrentRow(1);
  reminders.lbNotificationsDblClick();
  // Six lines at the start less the settled one; the loop then checks that the missing line is the
  // AU line and not another.
  EXPECT_EQ(reminders.lbNotifications->count(), 5);
  for (int row = 0; row < reminders.lbNotifications->count(); ++row)
    EXPECT_NE(reminders.Entry(row)->Kind, kNotifyAUBadges);
}

}  // namespace
