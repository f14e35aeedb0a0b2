#pragma once
// What the badge window tests share: the stock book fixture with its
// configuration loaded, a fixed today, the dialog responder, pictures in the
// program folder, and bookings to seed the stock book with.
#include "Codetexts.h"
#include "DialogResponder.h"
#include "Taubadge.h"
#include "Tbitoolkit.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tparticlebadge.h"
#include "platform/gui/WindowTestSupport.h"
#include "platform/os/TempFolder.h"
#include "records/TbadgesbaseTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class BadgeWindowTest : public BadgeStockTest {
 protected:
  BadgeWindowTest() : registryDir("VUMO_REGISTRY_DIR", folder.Dir().c_str()) {
    folder.LoadConfiguration();
    SetToday(2025, 3, 14);
  }
  ~BadgeWindowTest() override { SetClock({}); }

  static void SetToday(int year, int month, int day) {
    const TDateTime today = EncodeDate(year, month, day);
    SetClock([today] { return today; });
  }

  // The next modal window the code opens is handed to act as its class.
  template <class TWindow>
  void OnNextWindow(std::function<void(TWindow&)> act) {
    responder.AnswerForm([act](QDialog& form) {
      auto* window = dynamic_cast<TWindow*>(&form);
      ASSERT_NE(window, nullptr) << form.metaObject()->className();
      act(*window);
    });
  }

  std::vector<std::string> BoxTexts() const { return ::BoxTexts(responder); }
  std::vector<std::string> FormClasses() const {
    std::vector<std::string> classes;
    for (const auto& form : responder.Forms()) classes.push_back(form.className);
    return classes;
  }

  // A one-colour picture file below the program folder ("\Icons\..."
  // written with '/').
  void MakePicture(const std::string& relative, QColor colour) {
    const QString path = QString::fromStdString(folder.Dir() + relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "BMP")) << relative;
  }
  static QColor PictureColour(const QLabel* image) {
    const QPixmap picture = image->pixmap();
    if (picture.isNull()) return {};
    return picture.toImage().pixelColor(0, 0);
  }
  static QColor BaseColour(const QWidget* edit) { return edit->palette().color(QPalette::Base); }
  // The particulate colours as the stock book names them, "text=code", in
  // its order; and the entries of a colour list from its entry first on.
  static std::vector<std::string> StockBookColours() {
    std::vector<std::string> colours;
    for (const TCodeText& row : CodeTexts())
      if (row.of == TCode::ParticleColour) colours.push_back(std::string(row.text) + "=" + row.code);
    return colours;
  }
  static std::vector<std::string> ColourEntries(const QComboBox* combo, int first) {
    std::vector<std::string> entries;
    for (int i = first; i < combo->count(); ++i)
      entries.push_back(combo->itemText(i).toStdString() + "=" + std::to_string(combo->itemData(i).toInt()));
    return entries;
  }

  // Seeding bookings, through the stock book's own operations.
  static int32_t BookAU(int32_t count, int32_t year, int32_t reason = 11,
                        TDateTime date = EncodeDate(2025, 1, 2)) {
    TAUBadge badge;
    badge.Count = count;
    badge.BadgeYear = year;
    badge.BadgeReasonID = reason;
    badge.BadgeDate = date;
    EXPECT_TRUE(TBIToolkit().BookBadges(badge));
    return badge.BIID;
  }
  static int32_t BookGAP(int32_t count, int32_t reason = 11, TDateTime date = EncodeDate(2025, 1, 3)) {
    TGAPBadge badge;
    badge.Count = count;
    badge.BadgeReasonID = reason;
    badge.BadgeDate = date;
    EXPECT_TRUE(TBIToolkit().BookBadges(badge));
    return badge.BIID;
  }
  static int32_t BookParticle(int32_t count, int32_t colour, int32_t reason = 11,
                              TDateTime date = EncodeDate(2025, 1, 4)) {
    TParticleBadge badge;
    badge.Count = count;
    badge.Color = colour;
    badge.BadgeReasonID = reason;
    badge.BadgeDate = date;
    EXPECT_TRUE(TBIToolkit().BookBadges(badge));
    return badge.BIID;
  }
  // A receipt of count seals from first on under prefix.
  static int32_t ReceiveSeals(const std::string& prefix, int32_t first, int32_t count,
                              TDateTime date = EncodeDate(2025, 1, 5)) {
    TGlueBadge badge;
    badge.Count = count;
    badge.NumberPrefix = prefix;
    badge.BadgeNumber = first;
    badge.BadgeReasonID = 11;
    badge.BadgeDate = date;
    EXPECT_TRUE(TBIToolkit().BookBadges(badge));
    return badge.BIID;
  }
  // The GlueBadge row ID of a stored seal.
  int32_t SealID(const std::string& prefix, int32_t number) {
    TDBRowList rows;
    db.Select("SELECT ID FROM GlueBadge WHERE NumberPrefix = ? AND BadgeNumber = ?", rows, {prefix, number});
    return rows.empty() ? 0 : StrToInt(rows[0]["ID"]);
  }
  // Movements of a kind, oldest first: "count/reason/date".
  std::vector<std::string> Movements(int32_t type) {
    TDBRowList rows;
    db.Select("SELECT Count, BadgeReasonID, BadgeDate FROM BadgesInventory WHERE BadgeTypeID = ? ORDER BY ID",
              rows, {type});
    std::vector<std::string> out;
    for (auto& row : rows) out.push_back(row["Count"] + "/" + row["BadgeReasonID"] + "/" + row["BadgeDate"]);
    return out;
  }

  // Machine-wide values come from the program folder's registry.ini only.
  EnvScope registryDir;
  TDialogResponder responder;
};
