#pragma once
// "AU-Nachweissiegel": receipts and special issues of AU badges, each with
// the year printed on the badges.
#include "BadgeBookingForm.h"
#include "Taubadge.h"

#include <string>
#include <utility>
#include <vector>

// The year entries offered in the given current year: text and year (0 for
// the badges without a year).
std::vector<std::pair<std::string, int>> AUBadgeYearEntries(int currentYear);

class TfrmAUBadge : public TBadgeBookingForm {
  Q_OBJECT

 public:
  explicit TfrmAUBadge(QWidget* owner = nullptr);

  void btnOkClick() override;

  QLabel* lblBadgeYear = nullptr;
  TComboBox* cbBadgeYear = nullptr;

  std::unique_ptr<TAUBadge> Badge;

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  std::unique_ptr<QPixmap> picture;
};

extern TfrmAUBadge* frmAUBadge;

// Opens the dialog modally with owner as owner (the window pattern); the
// modal result, mrNone when it was not shown.
int OpenAUBadgeDialog(QWidget* owner);
