#pragma once
// "KFZ Klebenachweissiegel": glue seals are numbered, so a receipt books a
// range of numbers under a prefix (manufacturer letter, "-", order letters)
// and an issue books the seals ticked in the list of free ones.
#include "BadgeBookingForm.h"
#include "Tgluebadge.h"

#include <cstdint>
#include <string>
#include <vector>

// Results of BookGlueBadges.
enum TGlueBookingResult : int {
  gbBooked = 0,
  gbFieldsMissing = 1,
  gbBookingFailed = 2,
  gbCountInvalid = 3,       // above TBIToolkit::kMaxBookingCount
  gbSealNumberInvalid = 4,  // the range would pass the largest number
};

class TfrmGlueBadge : public TBadgeBookingForm {
  Q_OBJECT

 public:
  explicit TfrmGlueBadge(QWidget* owner = nullptr);

  // Books glue seals from the dialog's texts: a receipt (reason 11 or more)
  // of count seals from firstNumber on, or an issue of the seals listed in
  // selected (its length is the count). The particulate badge dialog books
  // its receipts here without a glue seal dialog.
  static int BookGlueBadges(int32_t reasonID, const std::string& comment, const std::string& date,
                            const std::string& manufacturer, const std::string& orderLetters,
                            const std::string& count, const std::string& firstNumber,
                            const std::vector<int32_t>* selected = nullptr);
  // The movement BookGlueBadges books, filled into badge without booking it:
  // gbBooked when the texts make one, else gbFieldsMissing.
  static int PrepareGlueBadges(int32_t reasonID, const std::string& comment, const std::string& date,
                               const std::string& manufacturer, const std::string& orderLetters,
                               const std::string& count, const std::string& firstNumber, TGlueBadge& badge);
  void FillFreeGlueBadges();

  void btnOkClick() override;
  void cbBadgeReasonChange() override;
  void edtNumberPre3KeyPress(char16_t& key);
  void edtNumberPre3Exit();
  void CheckListBox1Exit();

  QLabel* lblManLicense = nullptr;
  TEdit* edtNumberPre1 = nullptr;
  QLabel* lblPrefix = nullptr;
  TEdit* edtNumberPre2 = nullptr;
  QLabel* Label1 = nullptr;
  TEdit* edtNumberPre3 = nullptr;
  QLabel* Label2 = nullptr;
  TEdit* edtNumberPreLast = nullptr;
  TCheckListBox* CheckListBox1 = nullptr;

  // The seals chosen for an issue, as the list was left last.
  std::vector<int32_t> SelectedGlueBadges;

 protected:
  void FormShow() override;
  void FormClose() override;
  void KindChanged() override { cbBadgeReasonChange(); }

 private:
  std::unique_ptr<QPixmap> picture;
};

// The exit check of a first seal number against its count field, shared
// with the particulate badge dialog: messages as warnings, false after one.
bool CheckFirstSealNumber(TEdit* count, TEdit* first, TEdit* last);

// Appends every free seal to list, in the table's order: its display number,
// its GlueBadge row ID as the item's object. False, the list untouched, when
// the seals cannot be read.
bool FillFreeGlueBadgeList(TCheckListBox* list);

extern TfrmGlueBadge* frmGlueBadge;

// Opens the dialog modally with owner as owner; the modal result, mrNone
// when it was not shown.
int OpenGlueBadgeDialog(QWidget* owner);
