#pragma once
// "Such-Einstellungen": the user chooses the columns of a list grid that the
// window's text search looks in. The window owns the column bit set (bit i
// for grid column i, hidden columns counted) and hands the dialog its
// address and the grid; OK writes it and, with "Einstellungen speichern",
// stores it as the grid's user setting.
#include "Controls.h"
#include "Forms.h"

#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QToolButton>

#include <cstdint>
#include <map>
#include <string>

class TMultiStringGrid;

class TfrmSearchConfig : public TVumoForm {
  Q_OBJECT

 public:
  TfrmSearchConfig(int32_t* searchFields, TMultiStringGrid* grid, QWidget* owner = nullptr);

  void btnOkClick();
  void btnAbbrechenClick();

  // The window's outer height as it was laid out (frame and caption included).
  int OuterHeight() const { return outerHeight; }

  QGroupBox* gbSearchConfig;
  TCheckBox* cbSaveSettings;
  QPushButton* btnOk;
  QPushButton* btnAbbrechen;

  int32_t* searchFields;
  TMultiStringGrid* searchGrid;
  std::map<int, TCheckBox*> columnBoxes;

 protected:
  void FormShow() override;
  void FormKeyPress(char16_t& key) override;

 private:
  void createComponents();
  int outerHeight = 0;
};

// The user-setting key of a grid's searchable columns; empty for a grid
// whose choice is not stored.
std::string SearchFieldsSettingKey(const std::string& gridName);
// The stored bit set of a grid, or defaultValue when nothing usable is stored.
int32_t LoadSearchFields(const std::string& gridName, int32_t defaultValue);

enum class TSearchGlyph { Search, Reset, Columns };
// The glyph of a search-row button: a magnifier, the clear mark, a list of
// columns.
QIcon SearchGlyph(TSearchGlyph kind);
