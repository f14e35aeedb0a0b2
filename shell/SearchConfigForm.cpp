/*
 * Lets the user pick the grid columns a text search covers and keeps the choice as one integer
 * with a bit per column. The constructor builds the fixed controls; FormShow adds a check box per
 * visible column, stretches the dialog and ticks the boxes from the caller's bits. OK writes the
 * bits back through the caller's pointer, which must therefore outlive the dialog, and can store
 * them under the key that LoadSearchFields reads later.
 */
#include "SearchConfigForm.h"

#include "MultiStringGrid.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <string>

namespace {

// Caption and frame of a fixed dialog, which the layout's outer heights include.
constexpr int kNonClientHeight = 27;

}  // namespace

// Keyed by the grid's object name, so renaming a grid cuts it off from its stored choice. Loading
// and saving both treat the empty key as not stored.
std::string SearchFieldsSettingKey(const std::string& gridName) {
  if (gridName == "sgAU") return "SEARCH_FIELDS_AUDATAFORM_SGAU";
  if (gridName == "sgGAP") return "SEARCH_FIELDS_GAPDATAFORM_SGGAP";
  if (gridName == "sgVehicleSelect") return "SEARCH_FIELDS_AUVEHICLESELECTFORM_SGVEHICLESELECT";
  return "";
}

// Needs a running QApplication, since both the style and QPixmap depend on it.
QIcon SearchGlyph(TSearchGlyph kind) {
  if (kind == TSearchGlyph::Reset) return QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton);
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(40, 40, 40), 1.6));
  if (kind == TSearchGlyph::Columns) {
    for (int y : {3, 8, 13}) {
      painter.drawLine(2, y, 4, y);
      painter.drawLine(6, y, 14, y);
    }
  } else {
    painter.drawEllipse(QRectF(2, 2, 8, 8));
    painter.setPen(QPen(QColor(40, 40, 40), 2.4));
    painter.drawLine(QPointF(9, 9), QPointF(14, 14));
  }
  return QIcon(pixmap);
}

int32_t LoadSearchFields(const std::string& gridName, int32_t defaultValue) {
  const std::string key = SearchFieldsSettingKey(gridName);
  if (key.empty()) return defaultValue;
  // Text that is not a number gives defaultValue.
  return StrToIntDef(Trim(GetUserSetting(key)), defaultValue);
}

TfrmSearchConfig::TfrmSearchConfig(int32_t* searchFields, TMultiStringGrid* grid, QWidget* owner)
    : TVumoForm(owner), searchFields(searchFields), searchGrid(grid) {
  createComponents();
  ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmSearchConfig::btnOkClick);
  ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, &TfrmSearchConfig::btnAbbrechenClick);
}

void TfrmSearchConfig::createComponents() {
  setObjectName("frmSearchConfig");
  setWindowTitle("Such-Einstellungen");
  setWindowFlags(kFixedDialogFlags);
  // The form sees keys before the focused control does, which FormKeyPress needs to catch Escape.
  setKeyPreview(true);

  gbSearchConfig = new QGroupBox("Suchen in folgenden Feldern:", this);
  gbSearchConfig->setObjectName("gbSearchConfig");
  gbSearchConfig->setGeometry(8, 8, 200, 25);

  cbSaveSettings = new TCheckBox("Einstellungen speichern", this);
  cbSaveSettings->setObjectName("cbSaveSettings");
  cbSaveSettings->setGeometry(29, 40, 170, 17);
  cbSaveSettings->setChecked(false);

  btnOk = new QPushButton("&Ok", this);
  btnOk->setObjectName("btnOk");
  btnOk->setGeometry(29, 62, 75, 25);

  btnAbbrechen = new QPushButton("&Abbrechen", this);
  btnAbbrechen->setObjectName("btnAbbrechen");
  btnAbbrechen->setGeometry(110, 62, 75, 25);

  setFixedSize(216, 116 - kNonClientHeight);
  outerHeight = 116;
  setTabOrder(cbSaveSettings, btnOk);
  setTabOrder(btnOk, btnAbbrechen);
}

void TfrmSearchConfig::FormShow() {
  // Boxes are made once; a second showing keeps them.
  if (columnBoxes.empty() && searchGrid) {
    int hidden = 0;
    for (int i = 0; i < searchGrid->ColCount(); ++i) {
      if (searchGrid->ColWidths(i) < 0) {
        ++hidden;
        continue;
      }
      // k is the box's place among the visible columns, while i stays the grid column. With column
      // 1 hidden, column 2 gets k = 2 + 1 - 1 = 2 and sits at y = 50, yet keeps bit 2.
      const int k = i + 1 - hidden;
      auto* box = new TCheckBox(QString::fromStdString(searchGrid->Cells(i, 0)), this);
      box->setObjectName(QString("cbColumn%1").arg(i));
      box->setGeometry(18, k * 20 + 10, 180, 17);
      // A child created after its parent became visible stays hidden until it is shown explicitly.
      box->show();
      columnBoxes[i] = box;
    }
  }
  const int n = int(columnBoxes.size());
  // Three boxes give an outer height of 3 * 20 + 116 = 176 and an inner one of 149.
  outerHeight = n * 20 + 116;
  setFixedSize(216, outerHeight - kNonClientHeight);
  gbSearchConfig->setGeometry(8, 8, 200, n * 20 + 25);
  const int below = gbSearchConfig->geometry().bottom() + 1;
  cbSaveSettings->move(cbSaveSettings->x(), below + 7);
  btnOk->move(btnOk->x(), below + 29);
  btnAbbrechen->move(btnAbbrechen->x(), below + 29);

  const int32_t bits = searchFields ? *searchFields : 0;
  // Columns from 32 up have no bit and start unticked; the range test must come before the shift,
  // which is undefined for such counts.
  for (auto& [column, box] : columnBoxes)
    box->setChecked(bits != 0 && column < 32 && (bits & (int32_t(1) << column)));
}

void TfrmSearchConfig::btnOkClick() {
  // Unsigned, so that column 31 can set the top bit; columns 0 and 2 together give 5.
  uint32_t bits = 0;
  for (const auto& [column, box] : columnBoxes)
    if (box->isChecked() && column < 32) bits |= uint32_t(1) << column;
  // An empty choice keeps the dialog open and the caller's bits unchanged, so 0 is never written
  // here.
  if (bits == 0) {
    MessageDlg("Bitte wählen Sie mindestens ein Such-Kriterium aus.", mtInformation, mbOK);
    return;
  }
  const auto value = static_cast<int32_t>(bits);
  if (searchFields) *searchFields = value;
  if (cbSaveSettings->isChecked() && searchGrid) {
    const std::string key = SearchFieldsSettingKey(searchGrid->objectName().toStdString());
    if (!key.empty()) SetUserSetting(key, std::to_string(value));
  }
  setModalResult(mrOk);
}

void TfrmSearchConfig::btnAbbrechenClick() { setModalResult(mrCancel); }

void TfrmSearchConfig::FormKeyPress(char16_t& key) {
  // 27 is Escape; it is consumed and takes the same way out as the cancel button.
  if (key == 27) {
    key = 0;
    btnAbbrechen->click();
  }
}
