#pragma once
// What every stock booking dialog has: the heading, receipt or issue, the
// count with its key filter and exit check, the booking date, the reason
// list, the comment, the badge picture, OK and cancel, and the keys (Esc
// cancels, Enter presses OK outside the controls that keep it). The sign
// of a movement follows the chosen reason alone: 11 and above books the
// count as entered, below 11 its negation.
#include "Codetexts.h"
#include "Controls.h"
#include "DateTime.h"
#include "DialogService.h"
#include "Forms.h"
#include "Tbadgesbase.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The first reason ID of a receipt.
constexpr int32_t kFirstReceiptReason = 11;

// The signed count of a booking: as entered for a receipt reason, negated
// for an issue reason.
int32_t SignedBadgeCount(int32_t count, int32_t reasonID);

// Adds the particulate badge colours as the stock book names them, in the
// order of CodeTexts, each with its stored code as the item's data.
void AddParticleColours(TComboBox* combo);

// The reason list of a dialog as the record layer fills it.
class TReasonComboList : public IBadgeReasonList {
 public:
  explicit TReasonComboList(TComboBox* combo) : combo_(combo) {}
  void Clear() override;
  void AddItem(const std::string& text, int32_t reasonID) override;
  void SetItemIndex(int32_t index) override;

 private:
  TComboBox* combo_;
};

class TBadgeBookingForm : public TVumoForm {
  Q_OBJECT

 public:
  QLabel* lblHeading = nullptr;
  TRadioButton* rbZugang = nullptr;  // none in the inspection badge dialog
  TRadioButton* rbAbgang = nullptr;
  QLabel* lblBadgeCount = nullptr;
  TEdit* edtBadgeCount = nullptr;
  QLabel* lblBadgeDate = nullptr;
  TDateTimePicker* dtpBadgeDate = nullptr;
  QLabel* lblBadgeReason = nullptr;
  TComboBox* cbBadgeReason = nullptr;
  QLabel* lblBadgeComment = nullptr;
  TMemo* memBadgeComment = nullptr;
  TImage* iBadge = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnAbbrechen = nullptr;

  void edtBadgeCountKeyPress(char16_t& key);
  void edtBadgeCountExit();
  void rbZugangClick();
  void rbAbgangClick();
  virtual void cbBadgeReasonChange() {}
  virtual void btnOkClick() = 0;

 protected:
  struct TSetup {
    const char* objectName;
    const char* caption;
    const char* headingName;  // the heading label's component name
    int width;
    int height;
    bool receiptOrIssue;    // the two radio buttons
    TMsgDlgType inputKind;  // the kind of the count messages
  };
  TBadgeBookingForm(QWidget* owner, const TSetup& setup);

  void FormKeyPress(char16_t& key) override;
  // The controls in which Enter stays (a memo takes a line break there).
  void SetEnterStaysIn(std::initializer_list<QWidget*> controls) { enterStaysIn_ = controls; }
  // Runs after "Zugang" or "Abgang" has refilled the reasons.
  virtual void KindChanged() {}

  // The exit check of the count; false after its message.
  bool CheckBadgeCount();
  // The checks of OK, each false after its message and with the focus moved:
  // a count is entered; a reason is chosen.
  bool RequireCount();
  bool RequireReason(int32_t& reason);
  // Fills reason, comment, date and the signed count into badge.
  void FillMovement(TBadgesBase& badge, int32_t reason) const;
  // FillMovement, then books it; false after the failure message.
  bool BookMovement(TBadgesBase& badge, int32_t reason);
  // Both keep backspace and digits and swallow every other character.
  static void DigitsOnly(char16_t& key);

  // Which reasons a reason list offers.
  enum class EReasons { Receipt, Issue, All };
  // Reads the reasons into the reason list. False when they cannot be read:
  // the box says so with its cause and the dialog closes, offering no
  // booking.
  bool FillReasons(EReasons kind);
  // The chosen reason's ID, 0 when none is chosen.
  int32_t ChosenReasonID() const;
  std::string CountText() const;
  TDateTime BookingDate() const;
  void SetBookingDate(TDateTime date);
  void InputMessage(const std::string& text) const;
  // The picture file below the program folder, or none.
  static std::unique_ptr<QPixmap> LoadBadgePicture(const char* relativePath);

  TMsgDlgType inputKind_;

 private:
  std::vector<QWidget*> enterStaysIn_;
};

// The texts of the dialogs' messages.
inline constexpr const char* kMsgCorrectCount = "Bitte geben Sie eine korrekte Anzahl ein.";
inline constexpr const char* kMsgEnterCount = "Bitte Tragen Sie die Anzahl der Plaketten ein.";
inline constexpr const char* kMsgBookingFailed = "Eintragen der Plaketten fehlgeschlagen.";
inline constexpr const char* kMsgFillAllFields = "Bitte füllen Sie alle benötigten Felder aus.";
inline constexpr const char* kMsgCountFirst = "Bitte gegen Sie zuerst eine korrekte Anzahl ein.";
inline constexpr const char* kMsgCorrectSealNumber = "Bitte geben Sie eine korrekte Siegelnummer ein.";
inline constexpr const char* kMsgReasonsUnreadable = "Die Buchungsgründe konnten nicht gelesen werden.";
inline constexpr const char* kMsgFreeSealsUnreadable = "Die freien Klebesiegel konnten nicht gelesen werden.";
